// The marks and aids on top of the work-area frame: the head, the tool centre point, the grid and
// the recorded drive positions. Drawn on the current GL context.
#pragma once

// The head as a cross (longer in X for a tangential tool, turned by C), its tool's circle and offset.
void drawHeadMark();
// A cross at the tool point of the TCP chain, and tcpcoord_togglebutton shown only while there is one.
void drawToolCentrePoint();
// The grid over the part of the table in view, straight to GL.
void drawWorkAreaGrid();
// The positions the controller is recording.
void drawRecordedPositions();
