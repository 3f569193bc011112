// What the canvas view asks of the stroke engine: the clone source's pick
// and the path the upload throttle measures.
#pragma once

void connectCanvasSlots();
