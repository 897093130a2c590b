// Separable Gaussian blur. Each draw blurs along one axis: "_offsets".xy is
// the step between taps in pixels of the image drawn from, (0, r) for the
// vertical draw of a round and (r, 0) for the horizontal one, so one round
// of two draws is a full two-dimensional Gaussian.
//
// Given by the engine: _MainTex (the image drawn from) and
// _MainTex_TexelSize (1 / width, 1 / height, width, height).
#version 330 core

uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _offsets;

#pass Blur
in vec2 vUv;
out vec4 outColor;
// Nine binomial taps (sigma about 1.5 steps) read in five fetches: each outer
// fetch lands between two taps, where linear filtering weighs them both.
const float kWeight[3] = float[](0.2270270270, 0.3162162162, 0.0702702703);
const float kOffset[3] = float[](0.0, 1.3846153846, 3.2307692308);
void main() {
    vec2 stepUv = _offsets.xy * _MainTex_TexelSize.xy;
    vec4 sum = texture(_MainTex, vUv) * kWeight[0];
    for (int i = 1; i < 3; ++i) {
        sum += texture(_MainTex, vUv + stepUv * kOffset[i]) * kWeight[i];
        sum += texture(_MainTex, vUv - stepUv * kOffset[i]) * kWeight[i];
    }
    outColor = sum;
}
