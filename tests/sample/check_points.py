"""The points of ksweep sample against implementations of its own: the
sobol design's first points against SciPy's Sobol sequence (the same
Joe-Kuo direction numbers, unscrambled), and the random design's values
against the generator as its header defines it, so that a seed gives the
same cases on every build.

python3 check_points.py SCRATCH [RUNNER...] KSWEEP
"""
import math
import os
import shutil
import subprocess
import sys

from scipy.stats import qmc

scratch, command = sys.argv[1], sys.argv[2:]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)


def sample(ranges, *options):
    """The values of each case's param line, in order, as numbers."""
    with open(os.path.join(scratch, "t.inp"), "w") as f:
        f.write("".join("{%s}\n" % name for name, _ in ranges))
    words = ["sample", "t.inp"] + ["%s=%s" % r for r in ranges] + list(options)
    done = subprocess.run(command + words, cwd=scratch, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("ksweep %s: %s" % (" ".join(words), done.stderr))
    cases = []
    for line in done.stdout.splitlines():
        if line.startswith("param "):
            cases.append([float(w.split("=", 1)[1]) for w in line.split()[1:]])
    return cases


faults = []

# The design's point k is the sequence's point k + 1: the first lies at
# the corner of every lower bound.
dimensions, n = 7, 256
got = sample([("x%d" % j, "0:1") for j in range(dimensions)], "/design=sobol", "/n=%d" % n)
engine = qmc.Sobol(dimensions, scramble=False)
engine.fast_forward(1)
want = engine.random(n)
for k in range(n):
    if list(want[k]) != got[k]:
        faults.append("sobol point %d: %s, SciPy %s" % (k, got[k], list(want[k])))

MASK = (1 << 64) - 1


def mix64(z):
    z = (z + 0x9E3779B97F4A7C15) & MASK
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
    return z ^ (z >> 31)


def unit(seed, stream, index):
    return (mix64(mix64(mix64(seed) ^ stream) ^ index) >> 11) * 2.0**-53


low, high = -3.14159, 3.14159
seed = 20261231
got = sample([("a", "%r:%r" % (low, high)), ("b", "1e-3:1e3/log")], "/design=random", "/n=50", "/seed=%d" % seed)
for k in range(50):
    u = unit(seed, 0, k)
    a = low + u * (high - low)  # to rounding, what std::lerp gives
    b = math.exp(math.log(1e-3) + unit(seed, 1, k) * (math.log(1e3) - math.log(1e-3)))
    if abs(got[k][0] - a) > 1e-15 * (high - low) or abs(got[k][1] - b) > 1e-12 * b:
        faults.append("random case %d: %s, the generator's %s" % (k, got[k], [a, b]))

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
