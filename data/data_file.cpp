#include "data/data_file.h"

bool load_data() { return true; }

void save_data() {}
