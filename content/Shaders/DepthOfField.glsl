// Depth of field. Pass 0 blurs along "_offsets".xy (in pixels of the image
// drawn from), run vertically then horizontally on a reduced copy. Pass 1
// mixes the sharp image towards that blurred copy ("_BlurTex") by how far
// each pixel's depth lies from the focal depth: in front of it by
// "_nearBlurScale", behind it by "_farBlurScale". Depths run from 0 at the
// near clip plane to 1 at the far one, as "_focalDistance" does.
//
// Given by the engine: _MainTex, _MainTex_TexelSize (1 / width, 1 / height,
// width, height), _CameraDepthTexture (the camera's depth buffer) and
// _CameraClipPlanes (near, far).
#version 330 core

uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _offsets;

#vertex
layout(location = 0) in vec2 aPos;
out vec2 vUv;
void main() {
    vUv = aPos * 0.5 + 0.5;
    gl_Position = vec4(aPos, 0.0, 1.0);
}

#pass Blur
in vec2 vUv;
out vec4 outColor;
// Thirteen Gaussian taps read in seven fetches (linear filtering weighs each
// pair of neighbours): a wide, soft blur for out-of-focus parts.
const float kWeight[4] = float[](0.1964825502, 0.2969069647, 0.0944703979, 0.0103813624);
const float kOffset[4] = float[](0.0, 1.4117647059, 3.2941176471, 5.1764705882);
void main() {
    vec2 stepUv = _offsets.xy * _MainTex_TexelSize.xy;
    vec4 sum = texture(_MainTex, vUv) * kWeight[0];
    for (int i = 1; i < 4; ++i) {
        sum += texture(_MainTex, vUv + stepUv * kOffset[i]) * kWeight[i];
        sum += texture(_MainTex, vUv - stepUv * kOffset[i]) * kWeight[i];
    }
    outColor = sum;
}

#pass Combine
in vec2 vUv;
out vec4 outColor;
uniform sampler2D _BlurTex;
uniform sampler2D _CameraDepthTexture;
uniform vec2 _CameraClipPlanes;
uniform float _focalDistance;
uniform float _nearBlurScale;
uniform float _farBlurScale;

// The depth buffer's value as 0 at the near plane to 1 at the far plane,
// linear in distance.
float Depth01(vec2 uv) {
    float n = _CameraClipPlanes.x, f = _CameraClipPlanes.y;
    float ndc = texture(_CameraDepthTexture, uv).r * 2.0 - 1.0;
    float eye = 2.0 * n * f / ((f + n) - ndc * (f - n));
    return (eye - n) / (f - n);
}

void main() {
    vec4 sharp = texture(_MainTex, vUv);
    vec4 blurred = texture(_BlurTex, vUv);
    float off = Depth01(vUv) - _focalDistance;
    float amount = off > 0.0 ? off * _farBlurScale : -off * _nearBlurScale;
    outColor = mix(sharp, blurred, clamp(amount, 0.0, 1.0));
}
