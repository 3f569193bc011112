#include "foundation/lab_tables.h"

void _mlab::RGB2LAB_table(uint8_t* /*pixel*/) {}

void _mlab::LAB2RGB_table(uint8_t* /*pixel*/) {}
