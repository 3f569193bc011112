// The ABR brush-set import command of the brush list and the tip-form panel.
#pragma once

// Asks for a set and imports its sampled tips as tip forms; from the brush
// list (fromFormPanel false) it then offers one new brush per form. True
// when forms were added.
bool importAbr(bool fromFormPanel);
