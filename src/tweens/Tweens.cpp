/*
 * Concrete tweens that ease between two ends and write the result to their own object. Each passes
 * the factor as the elapsed time of an easing with duration 1, so the curve is applied here and
 * BaseTween's factor stays linear.
 */
#include "tweens/Tweens.h"

#include "motion/Easing.h"
#include "platform/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

HB_REGISTER_COMPONENT(TweenPosition, BaseTween, HB_FIELD(TweenPosition, from), HB_FIELD(TweenPosition, to))
HB_REGISTER_COMPONENT(TweenRotation, BaseTween, HB_FIELD(TweenRotation, from), HB_FIELD(TweenRotation, to))
HB_REGISTER_COMPONENT(TweenScale, BaseTween, HB_FIELD(TweenScale, from), HB_FIELD(TweenScale, to))
HB_REGISTER_COMPONENT(TweenColor, BaseTween, HB_FIELD(TweenColor, from), HB_FIELD(TweenColor, to))
HB_REGISTER_COMPONENT(TweenTransform, BaseTween, HB_FIELD(TweenTransform, fromObject),
                      HB_FIELD(TweenTransform, toObject))

void TweenPosition::Apply(float factor) {
    transform().SetLocalPosition(Easing::EasingVector3(factor, from, to, 1, easeType));
}

void TweenRotation::Apply(float factor) {
    transform().SetLocalRotation(Easing::EasingQuaternion(factor, from, to, 1, easeType));
}

void TweenScale::Apply(float factor) {
    transform().SetLocalScale(Easing::EasingVector3(factor, from, to, 1, easeType));
}

void TweenColor::Apply(float factor) {
    const Color c = Easing::EasingColor(factor, from, to, 1, easeType);
    // The first component found takes the colour, in this order, so an object with both an Image
    // and a Text has only its Image coloured.
    if (auto* image = gameObject().GetComponent<Image>())
        image->color = c;
    else if (auto* text = gameObject().GetComponent<Text>())
        text->color = c;
    else if (auto* mesh = gameObject().GetComponent<MeshRenderer>())
        mesh->SetColor(c);
    else if (!m_warned) {
        // Apply() runs on each sample, so the flag keeps this to one warning per tween.
        m_warned = true;
        Log::Warning("TweenColor on '" + name() + "': no Image, Text or MeshRenderer to colour");
    }
}

void TweenTransform::Apply(float factor) {
    GameObject* target = toObject.Get();
    // Without a target nothing moves, and the object's own start is not captured yet.
    if (!target) return;
    GameObject& self = transform();
    Vec3 fromPosition, fromScale;
    Quat fromRotation;
    // Both ends are read afresh on each call, so the tween follows ends that move. Their local
    // values are used unconverted, so they match in the scene only under equivalent parents.
    if (GameObject* start = fromObject.Get()) {
        fromPosition = start->localPosition();
        fromRotation = start->localRotation();
        fromScale = start->localScale();
    } else {
        // Captured once, because this method moves the object: easing from the current pose would
        // compound. Halfway from 0 to 10 it stands at 5, and the next call would start from 5. A
        // replay also begins at the captured pose.
        if (!m_haveOwnStart) {
            m_haveOwnStart = true;
            m_startPosition = self.localPosition();
            m_startRotation = self.localRotation();
            m_startScale = self.localScale();
        }
        fromPosition = m_startPosition;
        fromRotation = m_startRotation;
        fromScale = m_startScale;
    }
    self.SetLocalPosition(Easing::EasingVector3(factor, fromPosition, target->localPosition(), 1, easeType));
    self.SetLocalRotation(Easing::EasingQuaternion(factor, fromRotation, target->localRotation(), 1, easeType));
    self.SetLocalScale(Easing::EasingVector3(factor, fromScale, target->localScale(), 1, easeType));
}
