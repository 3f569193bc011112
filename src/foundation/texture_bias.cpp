// The texture-sharpness preference as a level-of-detail bias. Kept apart from
// the resampler so the pixel code has no tie to OpenGL.
#include <GL/glew.h>

#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/resample.h"

void setBias() {
  glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS,
            textureLodBias(opt.textureSharpness.val));
}
