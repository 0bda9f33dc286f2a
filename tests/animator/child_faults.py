"""child_faults.py COMMAND [ARG...]: runs the command, its output dropped, and prints the minor
page faults it and the processes it waited for took, as the kernel counts them."""
import resource
import subprocess
import sys

subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_minflt)
