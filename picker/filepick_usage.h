// --help and --version of filepick.
#pragma once

// When the first argument is --help or --version, print the answer on the
// standard output and return 0 (the exit status); otherwise -1.
int filepick_usage_request(int argc, char** argv);
