#version 150
// The blend square's reductions. "flag" 0: one level of the shrinking,
// each texel the mean of the step x step texels of the level before it,
// read at the origin of "blendTexture" (never the texture written); with
// "approx" a 4 x 4 sample of them stands for the whole block. The other
// flags are the mixing state's one-pixel passes, which keep their pixel.
in vec2 texCoords;
out vec4 fragColor;
uniform sampler2D blendTexture;
uniform int flag;
uniform int step;
uniform int approx;
uniform int size;
uniform float maxbrushsize;

void main() {
  ivec2 pix = ivec2(floor(gl_FragCoord.xy));
  if (flag != 0) {
    fragColor = texelFetch(blendTexture, pix, 0);
    return;
  }
  ivec2 base = pix * step;
  vec4 sum = vec4(0.0);
  if (approx == 1 && step > 4) {
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        sum += texelFetch(blendTexture, base + ivec2(i, j) * step / 4, 0);
    fragColor = sum / 16.0;
    return;
  }
  for (int j = 0; j < step; ++j)
    for (int i = 0; i < step; ++i) sum += texelFetch(blendTexture, base + ivec2(i, j), 0);
  fragColor = sum / float(step * step);
}
