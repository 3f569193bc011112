#version 150
// A bar with semicircular ends, horizontal or (vertFl) vertical, in color
// shaded from top to bottom by vertGrad, or (gradFl) filled along its length
// from the slider gradient: texel 0 holds the stop count n, texels 1..n
// (extra value, position, flag, 0) and n+1..2n the colours, in order.
in vec2 texCoords;
out vec4 fragColor;
uniform float width;
uniform float height;
uniform int vertFl;
uniform vec4 color;
uniform int gradFl;
uniform float vertGrad;
uniform sampler1D gradTexture;

vec4 gradientAt(float t) {
  int n = int(texelFetch(gradTexture, 0, 0).x + 0.5);
  if (n < 1) return color;
  vec4 prevColor = texelFetch(gradTexture, 1 + n, 0);
  float prevPos = texelFetch(gradTexture, 1, 0).y;
  if (t <= prevPos) return prevColor;
  for (int k = 1; k < n && k < 20; ++k) {
    float pos = texelFetch(gradTexture, 1 + k, 0).y;
    vec4 col = texelFetch(gradTexture, 1 + n + k, 0);
    if (t <= pos) {
      float span = pos - prevPos;
      return span > 0.0 ? mix(prevColor, col, (t - prevPos) / span) : col;
    }
    prevPos = pos;
    prevColor = col;
  }
  return prevColor;
}

void main() {
  vec2 size = vec2(width, height);
  vec2 p = texCoords * size;
  float r = vertFl != 0 ? width * 0.5 : height * 0.5;
  vec2 a = vec2(r);
  vec2 b = vertFl != 0 ? vec2(r, height - r) : vec2(width - r, r);
  vec2 ab = b - a;
  float len2 = dot(ab, ab);
  float h = len2 > 0.0 ? clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  float d = length(p - a - ab * h) - r;
  float cover = clamp(0.5 - d, 0.0, 1.0);
  vec4 c = color;
  if (gradFl != 0) {
    c = gradientAt(vertFl != 0 ? 1.0 - texCoords.y : texCoords.x);
  } else {
    c.rgb *= 1.0 - vertGrad * texCoords.y;
  }
  fragColor = vec4(c.rgb, c.a * cover);
}
