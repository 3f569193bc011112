// The small picture of a document below its tab in the document tab bar,
// while the pointer rests on the tab.
#pragma once

// On every pointer move: the current document's picture is made again once
// each time the pointer enters its tab.
void drawDocmenuprevs_onMouseMove();
// Every frame: the hovered document's picture below its tab.
void drawDocmenuprevs();
// The open document whose tab holds the pointer now, -1 none, when the
// previews may show at all.
int hoveredDocumentTab(bool forDrawing);
// Makes the picture of document i below its tab.
void makeTabPreview(int document);
