/*
 * Plays AudioName on enabling, or nothing when no sound service exists.
 */
#include "core/presentation/AnimationAudioPlayer.h"

#include "core/presentation/AudioManger.h"

void AnimationAudioPlayer::OnEnable() {
    if (auto* audio = AudioManger::instance()) audio->PlaySound(AudioName);
}
