#include "puzzle/Shake.h"

#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Scene.h"

void Shake::Awake() { myTransform = node(); }

void Shake::OnEnable() { originalPos = myTransform->rect.anchoredPosition; }

void Shake::OnDisable() {
  if (myTransform) myTransform->rect.anchoredPosition = originalPos;
}

void Shake::Update() {
  if (shakeDuration > 0) {
    float r = qe::Random::Shared().Range(0.f, 1.f);
    myTransform->rect.anchoredPosition = originalPos + qe::Vec2{r * shakeAmount, 0};
    shakeDuration -= float(scene()->clock().deltaTime()) * decreaseFactor;
    if (shakeAmount <= 0) shakeAmount = 0;
  } else {
    shakeDuration = 0;
    myTransform->rect.anchoredPosition = originalPos;
  }
}
