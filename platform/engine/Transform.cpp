/*
 * Finds and moves a transform within the object tree and converts its values between local and
 * world space. The tree links live in the owning GameObject, so lookups go through owner_ and
 * moves are handed to GameObject::MoveTo. Only local values are stored: world getters walk up the
 * parents on each call, and world setters turn their argument into a local value through the
 * current parent. The rotation setters keep turned_ in step with localRotation_, because the point
 * conversions rely on it to skip the rotation.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace engine {

Transform* Transform::parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Debug::LogError("Transform child out of bounds");
        return nullptr;
    }
    return &owner_->children_[index]->transform_;
}

// An empty path gives this transform itself, so "a/" gives a. Each part takes the first child of
// that name and never goes back: a second sibling called a is not tried when the first has no b.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& c : cur->owner_->children_)
            if (c->name == part) { next = &c->transform_; break; }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    auto& list = owner_->parent_ ? owner_->parent_->children_ : owner_->app_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == owner_) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) { GameObject::MoveTo(owner_, owner_->parent_, index); }
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    GameObject* np = p ? p->owner_ : nullptr;
    // Starts at the new parent itself, so an object cannot become its own parent either.
    for (GameObject* g = np; g; g = g->parent_)
        if (g == owner_) {
            Debug::LogError("SetParent would make an object its own ancestor");
            return;
        }
    // Read before the move, since each of these goes through the parent that MoveTo replaces.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool was = owner_->activeInHierarchy();
    GameObject::MoveTo(owner_, np, 1 << 30);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
        // World scale 2 under a parent of 4 gives local 0.5; under a parent of 0 it stays 2, as no
        // local value could restore it.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    bool now = owner_->activeInHierarchy();
    if (was != now) owner_->ActivationChanged(now);
}

Vec3 Transform::position() const {
    auto* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 w) {
    auto* p = parent();
    localPosition_ = p ? p->InverseTransformPoint(w) : w;
}

void Transform::SetLocalEulerAngles(Vec3 e) {
    // Zeros (of either sign) are their own tidy angle, and most turns leave two axes at zero.
    auto tidy = [](float a) { return a == 0 ? a : NormalizeAngle(a); };
    // The angles set here are what localEulerAngles gives back, with no conversion from the
    // quaternion.
    eulerStale_ = false;
    // x and y both zeros, of either sign: only the sign bits may be set (a NaN has more)
    if (((std::bit_cast<std::uint32_t>(e.x) | std::bit_cast<std::uint32_t>(e.y)) << 1) == 0) {
        // A card on the table, turning about Z alone every frame of its move.
        const float z = tidy(e.z);
        localEuler_ = {e.x, e.y, z};
        if (z != 0 && Quat::PlainTurnZ(z, localRotation_)) {
            turned_ = true;
            return;
        }
    } else {
        localEuler_ = {tidy(e.x), tidy(e.y), tidy(e.z)};
    }
    localRotation_ = Quat::Euler(localEuler_);
    turned_ = !localRotation_.IsIdentity();
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q;
    turned_ = !q.IsIdentity();
    eulerStale_ = true;
}

Quat Transform::rotation() const {
    auto* p = parent();
    if (!p) return localRotation_;
    const Quat up = p->rotation();
    return up.IsIdentity() ? localRotation_ : up * localRotation_;
}

void Transform::SetRotation(Quat q) {
    auto* p = parent();
    const Quat up = p ? p->rotation() : Quat::Identity();
    SetLocalRotation(up.IsIdentity() ? q : up.Inverse() * q);
}

Vec3 Transform::lossyScale() const {
    auto* p = parent();
    return p ? Vec3::Scale(p->lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::TransformPoint(Vec3 v) const {
    const Vec3 scaled = Vec3::Scale(localScale_, v);
    // Scale, then rotation, then offset, then the parents outward. With offset 1, scale 2 and no
    // turn, 3 becomes 1 + 6 = 7.
    Vec3 q = localPosition_ + (turned_ ? localRotation_ * scaled : scaled);
    auto* p = parent();
    return p ? p->TransformPoint(q) : q;
}

Vec3 Transform::InverseTransformPoint(Vec3 w) const {
    // Undoes the parents first, then offset, rotation and scale, the reverse of TransformPoint: 7
    // - 1 = 6, and 6 / 2 = 3.
    auto* p = parent();
    Vec3 q = p ? p->InverseTransformPoint(w) : w;
    q = q - localPosition_;
    if (turned_) q = localRotation_.Inverse() * q;
    if (!scaled_) return q;  // dividing by exactly 1 changes nothing
    // An axis scaled to 0 has lost its coordinate, so it reads as 0.
    auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
    return {div(q.x, localScale_.x), div(q.y, localScale_.y), div(q.z, localScale_.z)};
}

}  // namespace engine
