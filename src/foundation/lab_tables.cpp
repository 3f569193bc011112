#include "foundation/lab_tables.h"

bool _mlab::haveTables() { return false; }

void _mlab::RGB2LAB_table(uint8_t* /*pixel*/) {}

void _mlab::LAB2RGB_table(uint8_t* /*pixel*/) {}
