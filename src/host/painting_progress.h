// How far the field's painting has come, read from video memory while the program paints it.
#pragma once

#include "pc/video_memory.h"

namespace host {

// The field is painted row by row over a screen cleared to index 0, so the lowest row holding a
// pixel other than 0 is the one being painted. A row may be 0 throughout, so this is an estimate
// for the eye, never behind by more than such rows. 0 before the first row, up to field_rows.
int field_rows_begun(const pc::VideoMemory& memory);

}  // namespace host
