/*
 * Holds the GLSL source of five vertex and fragment pairs as raw strings. Within a pair, each
 * `out` of the vertex stage must match an `in` of the fragment stage by name and type. Non-sampler
 * uniforms are set by index through the lists in shaders.h, which put "u" before each listed name,
 * so renaming one here means renaming it there too; samplers are not in those lists. The
 * `location` numbers fix which vertex attribute feeds each input.
 */
#include "render/shaders.h"

namespace qt::render::shaders {

// vShadow goes out undivided, and the fragment stage divides by w. Normals have their own matrix
// because a non-uniform scale in uModel would tilt them off the surface.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vShadow;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vShadow = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// uLightDirection is used without normalizing, so it must have unit length. Points outside the
// shadow map count as lit; full shadow still leaves 0.3 of the diffuse light. The shoulder starts
// at 0.8 with no visible kink and stays below 1: a channel at 1.0 becomes 0.8 + 0.2 * (1 -
// exp(-1)), about 0.93.
const char* const kLitFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vShadow;
uniform vec4 uColor;
uniform vec2 uTextureOffset;
uniform float uUseTexture;
uniform float uReceiveShadows;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uEye;
uniform vec2 uShadowTexel;
uniform sampler2D uMainTexture;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float Shadow() {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.z > 1.0 || p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return 1.0;
  // Four filtered taps: a soft edge without a blur pass.
  float s = texture(uShadowMap, vec3(p.xy + vec2(-0.7, -0.4) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.4, -0.7) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.7, 0.4) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.4, 0.7) * uShadowTexel, p.z));
  return s * 0.25;
}

void main() {
  vec4 base = uColor;
  if (uUseTexture > 0.5) base *= texture(uMainTexture, vUv + uTextureOffset);
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 l = -uLightDirection;
  float ndl = max(dot(n, l), 0.0);
  float lit = mix(1.0, Shadow(), uReceiveShadows);
  // Wrapped light keeps the sides bright: a soft, friendly look rather than hard contrast.
  float diffuse = ndl * 0.75 + 0.25 * clamp(dot(n, l) * 0.5 + 0.5, 0.0, 1.0);
  vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
  vec3 v = normalize(uEye - vWorld);
  vec3 h = normalize(l + v);
  float glint = pow(max(dot(n, h), 0.0), 40.0) * 0.22 * lit * ndl;
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.10;
  vec3 c = base.rgb * (ambient + uLightColor * diffuse * mix(0.3, 1.0, lit)) + vec3(glint + rim);
  // A soft shoulder instead of a hard clip: bright faces keep their colour and their marks.
  vec3 over = max(c - 0.8, 0.0);
  c = min(c, 0.8) + 0.2 * (1.0 - exp(-over / 0.2));
  fragColor = vec4(c, base.a);
}
)";

// Must place vertices just as kLitVertex computes vShadow, or the depths compared in Shadow()
// would not agree.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

// Empty because depth is written without any colour output.
const char* const kShadowFragment = R"(
void main() {}
)";

// Passes the UVs on as they are; the fragment stage fits them into uUvRect.
const char* const kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0));
}
)";

// uShape picks the mode: 0 plain colour, 1 textured, 2 dot, with thresholds halfway between. A
// dot's alpha is full at UV (0.5, 0.5), 0.75 at (0.75, 0.5) and 0 at the corners. The discard
// keeps near-invisible pixels from writing depth.
const char* const kUnlitFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform vec4 uUvRect;
uniform float uShape;
uniform sampler2D uMainTexture;
out vec4 fragColor;
void main() {
  vec4 c = vColor * uColor;
  if (uShape > 1.5) {
    // A soft round dot: particles.
    vec2 d = vUv * 2.0 - 1.0;
    c.a *= clamp(1.0 - dot(d, d), 0.0, 1.0);
  } else if (uShape > 0.5) {
    c *= texture(uMainTexture, uUvRect.xy + vUv * uUvRect.zw);
  }
  if (c.a < 0.004) discard;
  fragColor = c;
}
)";

// Positions are already in clip space. Depth 0.9999 lies just inside the far plane.
const char* const kSkyVertex = R"(
layout(location = 0) in vec2 aPosition;
out vec2 vScreen;
void main() {
  vScreen = aPosition * 0.5 + 0.5;
  gl_Position = vec4(aPosition, 0.9999, 1.0);
}
)";

// uPositions must ascend, since the last stop that t has passed decides the colour. With stops at
// 0, 0.4 and 1, t = 0.7 gives an even mix of the second and third colours. Two stops at one
// position make a hard step and avoid a division by zero. uAspect keeps radial rings circular.
const char* const kSkyFragment = R"(
in vec2 vScreen;
uniform vec4 uColors[6];
uniform float uPositions[6];
uniform float uCount;
uniform float uDirection;
uniform vec2 uCenter;
uniform float uRadius;
uniform float uAspect;
uniform float uBaked;
uniform sampler2D uGradient;
out vec4 fragColor;
void main() {
  float t = vScreen.y;
  if (uDirection < 0.5) t = vScreen.x;
  else if (uDirection > 1.5) {
    vec2 d = vec2((vScreen.x - uCenter.x) * uAspect, vScreen.y - uCenter.y);
    t = uRadius > 0.0 ? length(d) / uRadius : 1.0;
  }
  t = clamp(t, 0.0, 1.0);
  vec4 c;
  if (uBaked > 0.5) {
    c = texture(uGradient, vec2(t, 0.5));
  } else {
    c = uColors[0];
    int count = int(uCount + 0.5);
    for (int i = 1; i < 6; ++i) {
      if (i >= count) break;
      float a = uPositions[i - 1];
      float b = uPositions[i];
      if (t > a) c = mix(uColors[i - 1], uColors[i], b > a ? clamp((t - a) / (b - a), 0.0, 1.0) : 1.0);
    }
  }
  // A little noise keeps the long, smooth ramps free of bands.
  float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
  fragColor = vec4(c.rgb + (noise - 0.5) / 255.0, 1.0);
}
)";

// Maps 0..uScreen to -1..1, so (0, 0) is the bottom left corner and x = 400 on an 800 wide screen
// lands in the middle. The mode travels per vertex in aParams, so one draw can mix modes.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec2 aLocal;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
out vec2 vLocal;
void main() {
  vUv = aUv;
  vColor = aColor;
  vParams = aParams;
  vLocal = aLocal;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The 1/255 floor on w keeps smoothstep's two edges apart where the field is flat, as equal edges
// are undefined. For the same reason a shine band needs vParams.z above 0.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
in vec2 vLocal;
uniform sampler2D uMainTexture;
out vec4 fragColor;
void main() {
  vec4 t = texture(uMainTexture, vUv);
  float mode = vParams.x;
  if (mode < 0.5) {
    fragColor = t * vColor;
  } else if (mode < 1.5) {
    // Distance-field text from the one-channel atlas: the edge sits at vParams.y, smoothed
    // over about one screen pixel.
    float d = t.r;
    float w = max(fwidth(d) * 0.75, 1.0 / 255.0);
    float a = smoothstep(vParams.y - w, vParams.y + w, d);
    fragColor = vec4(vColor.rgb, vColor.a * a);
  } else {
    // A shine band: centre vParams.y, half width vParams.z, slant vParams.w, over the image.
    float x = vLocal.x + (vLocal.y - 0.5) * vParams.w;
    float a = 1.0 - smoothstep(0.0, vParams.z, abs(x - vParams.y));
    fragColor = vec4(vColor.rgb, vColor.a * a * t.a);
  }
  if (fragColor.a < 0.002) discard;
}
)";

}  // namespace qt::render::shaders
