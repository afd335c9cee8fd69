#include "driver/driver.h"

// Temporary stand-ins until the game driver's line reader lands.
bool read_input_line(char*, int) { return false; }
bool input_line_ready() { return false; }
