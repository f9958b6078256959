#!/usr/bin/env python3
"""Times two commands in interleaved runs and prints, in nanoseconds, the
shortest wall time and the shortest processor time (user and system, from
the kernel's account of the child) of each: "wall_a cpu_a wall_b cpu_b".
Processor time moves less than wall time when other work shares the
machine.  The commands run with their output to /dev/null.

usage: pair_time.py RUNS COMMAND_A... -- COMMAND_B..."""
import os
import sys
import time


def run(argv):
    actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    t0 = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, _, usage = os.wait4(pid, 0)
    wall = time.perf_counter_ns() - t0
    return wall, int((usage.ru_utime + usage.ru_stime) * 1e9)


def main():
    runs = int(sys.argv[1])
    words = sys.argv[2:]
    split = words.index("--")
    commands = (words[:split], words[split + 1:])
    best = [[None, None], [None, None]]
    for _ in range(runs):
        for k, argv in enumerate(commands):
            for i, value in enumerate(run(argv)):
                if best[k][i] is None or value < best[k][i]:
                    best[k][i] = value
    print(best[0][0], best[0][1], best[1][0], best[1][1])


main()
