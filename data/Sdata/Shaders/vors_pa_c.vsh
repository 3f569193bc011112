#version 430
// The area pick of a bristle brush: every bristle of one layer takes the
// colour of the picture at its place in the dab and carries it from then on.
// What "the picture" is follows the bristle dab's pick-up: the stroke over
// the layer (while the stroke mixes with the layer, the stroke alone), over
// the layers below when the brush picks up from under the dab.
layout(local_size_x = 32) in;

// Bound with the block's stroke textures; the pick only reads them.
writeonly uniform image2D _mTexture0;
writeonly uniform image2D _mTexture1;
writeonly uniform image2D _mTexture2;
writeonly uniform image2D _mTexture3;
layout(r32f) coherent uniform image2D vorsImage;

uniform sampler2D undertexture0, undertexture1, undertexture2, undertexture3;
uniform sampler2D laytexture0, laytexture1, laytexture2, laytexture3;
uniform sampler2D mtexture0, mtexture1, mtexture2, mtexture3;
uniform sampler2D selecttexture0, selecttexture1, selecttexture2, selecttexture3;

uniform float XX, YY, sz, texsize;
uniform float tex_offset_x, tex_offset_y;
uniform float cosm, sinm, cxrat;
uniform float squeezex, squeezey;
uniform vec4 brush_curcolor;
uniform int brush_pickunder;
uniform int dilurfl;
uniform int vors_stretch, vors_tsize, vors_wid;
uniform int vors_group_count, vors_layer_offset;
uniform int docc_width, docc_height;

int J = 0;
ivec2 field(int f) { return ivec2((J % vors_wid) * vors_stretch + f, J / vors_wid); }
float getf(int f) { return imageLoad(vorsImage, field(f)).r; }
void setf(int f, float v) { imageStore(vorsImage, field(f), vec4(v)); }

vec4 fetch4(sampler2D s0, sampler2D s1, sampler2D s2, sampler2D s3, int b, ivec2 t) {
  if (b == 0) return texelFetch(s0, t, 0);
  if (b == 1) return texelFetch(s1, t, 0);
  if (b == 2) return texelFetch(s2, t, 0);
  return texelFetch(s3, t, 0);
}

void main() {
  int i = int(gl_GlobalInvocationID.x) + vors_layer_offset;
  if (i >= vors_group_count || vors_wid <= 0 || vors_stretch <= 0 || i / vors_wid >= vors_tsize)
    return;
  J = i;
  float dx0 = (512.0 - getf(6)) * squeezex, dy0 = (512.0 - getf(7)) * squeezey;
  vec2 p = vec2(XX + cosm * dx0 - sinm * dy0 + cxrat, YY + sinm * dx0 + cosm * dy0 + cxrat);
  if (!(p.x >= 0.0 && p.y >= 0.0)) return;
  ivec2 q = ivec2(p);
  if (q.x >= docc_width || q.y >= docc_height) return;
  int T = int(texsize);
  ivec2 l = q - ivec2(int(tex_offset_x), int(tex_offset_y));
  if (l.x < 0 || l.y < 0 || l.x >= 2 * T || l.y >= 2 * T) return;
  ivec2 bl = l / T;
  ivec2 t = l - bl * T;
  int b = bl.y == 0 ? bl.x : (bl.x == 1 ? 2 : 3);

  vec4 L = fetch4(laytexture0, laytexture1, laytexture2, laytexture3, b, t);
  vec4 S = fetch4(mtexture0, mtexture1, mtexture2, mtexture3, b, t);
  vec3 c;
  if (dilurfl != 0) {
    c = S.a > 0.0 ? S.rgb : L.rgb;
  } else if (brush_pickunder != 0) {
    vec3 u = fetch4(undertexture0, undertexture1, undertexture2, undertexture3, b, t).rgb;
    c = S.rgb * S.a + (u * (1.0 - L.a) + L.rgb * L.a) * (1.0 - S.a);
  } else {
    float U = L.a + S.a - L.a * S.a;
    vec3 under = U != 0.0 ? S.rgb * S.a / U + L.rgb * L.a * (1.0 - S.a) / U : vec3(0.0);
    c = brush_curcolor.rgb * (1.0 - U) + under * U;
  }
  // The paint it carries and its own colour, which a brush that picks up
  // under the dab goes back to at every dab.
  for (int k = 0; k < 3; ++k) {
    setf(11 + k, clamp(c[k], 0.0, 1.0));
    setf(15 + k, clamp(c[k], 0.0, 1.0));
  }
  setf(14, 1.0);
}
