// Program entry of engine and engine-small.

#include "driver/driver.h"
#include "driver/streams.h"

// Runs the engine on standard input and output. An argument list starting with "-..." (such as
// "-h") ends the program at once, printing nothing; other arguments are ignored. Returns 0.
int main(int argc, char** argv) {
    prepare_standard_streams();
    if (argc > 1 && argv[1][0] == '-') return 0;
    return run_engine();
}
