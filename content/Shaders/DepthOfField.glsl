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
uniform sampler2D _CameraDepthTexture;
uniform vec2 _CameraClipPlanes;

// Distance from the camera along its view of what the depth buffer holds.
float EyeDepth(vec2 uv) {
    float n = _CameraClipPlanes.x, f = _CameraClipPlanes.y;
    float ndc = texture(_CameraDepthTexture, uv).r * 2.0 - 1.0;
    return 2.0 * n * f / ((f + n) - ndc * (f - n));
}

#pass Blur
in vec2 vUv;
out vec4 outColor;
// Thirteen Gaussian taps read in seven fetches (linear filtering weighs each
// pair of neighbours): a wide, soft blur for out-of-focus parts.
const float kWeight[4] = float[](0.1964825502, 0.2969069647, 0.0944703979, 0.0103813624);
const float kOffset[4] = float[](0.0, 1.4117647059, 3.2941176471, 5.1764705882);

// Taps clearly nearer than the pixel being blurred are left out, so a sharp
// object in focus does not glow into the blurred distance behind it.
float Behind(vec2 uv, float centre) { return clamp((EyeDepth(uv) / centre - 0.85) * 10.0, 0.0, 1.0); }

void main() {
    vec2 stepUv = _offsets.xy * _MainTex_TexelSize.xy;
    float centre = EyeDepth(vUv);
    vec4 sum = texture(_MainTex, vUv) * kWeight[0];
    float total = kWeight[0];
    for (int i = 1; i < 4; ++i) {
        for (float side = -1.0; side <= 1.0; side += 2.0) {
            vec2 uv = vUv + side * stepUv * kOffset[i];
            float w = kWeight[i] * Behind(uv, centre);
            sum += texture(_MainTex, uv) * w;
            total += w;
        }
    }
    outColor = sum / total;
}

#pass Combine
in vec2 vUv;
out vec4 outColor;
uniform sampler2D _BlurTex;
uniform float _focalDistance;
uniform float _nearBlurScale;
uniform float _farBlurScale;

void main() {
    vec4 sharp = texture(_MainTex, vUv);
    vec4 blurred = texture(_BlurTex, vUv);
    float n = _CameraClipPlanes.x, f = _CameraClipPlanes.y;
    float off = (EyeDepth(vUv) - n) / (f - n) - _focalDistance;
    float amount = off > 0.0 ? off * _farBlurScale : -off * _nearBlurScale;
    outColor = mix(sharp, blurred, clamp(amount, 0.0, 1.0));
}
