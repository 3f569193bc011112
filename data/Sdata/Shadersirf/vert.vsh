#version 150
#extension GL_ARB_explicit_attrib_location : require
// The shared quad: corners (-1, -1) .. (1, 1) become the unit square of
// model space, which VP maps to the target.
layout(location = 0) in vec3 vertex;
uniform mat4 VP;
out vec2 texCoords;

void main() {
  texCoords = (vertex.xy + 1.0) * 0.5;
  gl_Position = VP * vec4(texCoords, 0.0, 1.0);
}
