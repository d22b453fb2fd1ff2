#pragma once
#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace engine {

class GameObject;

// Position, rotation and scale of a game object relative to its parent.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    // Child by name, or a path "a/b/c" below this transform; inactive children included.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    void SetParent(Transform* parent, bool worldPositionStays = true);

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 position() const;
    void SetPosition(Vec3 p);

    Vec3 localEulerAngles() const {
        if (eulerStale_) {
            localEuler_ = localRotation_.EulerAngles();
            eulerStale_ = false;
        }
        return localEuler_;
    }
    void SetLocalEulerAngles(Vec3 e);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }

    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        scaled_ = !(s == Vec3{1, 1, 1});
    }
    Vec3 lossyScale() const;

    // Point in this transform's space to world space and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

private:
    GameObject* owner_;
    Vec3 localPosition_{};
    // Worked out from the rotation when first read after a change: most turns are never read back.
    mutable Vec3 localEuler_{};
    mutable bool eulerStale_ = false;
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    // Whether the rotation turns at all and the scale is other than one, kept with each change:
    // points pass through every ancestor's transform, and most ancestors do neither.
    bool turned_ = false;
    bool scaled_ = false;
};

}  // namespace engine
