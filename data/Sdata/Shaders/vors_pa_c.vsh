#version 430
// Placeholder compute pass: leaves its target as it is until the pass is
// written.
layout(local_size_x = 32) in;
layout(rgba16, binding = 0) uniform image2D target;

void main() {
  ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  imageStore(target, p, imageLoad(target, p));
}
