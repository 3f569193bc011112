// Whether a filter holds a preview on the current layer: hue/saturation,
// colour balance, blur and sharpen, or refine edge is open. Work that reads
// the layers as saved content (an autosave) holds back meanwhile, or it
// would store the preview.
#pragma once

bool filterPreviewOpen();
