// --help and --version of vandor and vandor8: the options this build takes.
#pragma once

// When a word of the command line is --help or --version, print the answer
// on the standard output and return 0 (the exit status); otherwise -1.
int answer_usage_request(int argc, char** argv);
