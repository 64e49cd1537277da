"""The harness itself: a run killed as CTest's timeout kills it (SIGSTOP,
then SIGKILL, to the test's process tree) leaves no tmux server, no program
and no private directory behind."""

import os
import signal
import subprocess
import sys

import harness

# A run that starts keytest in a session, reports where things are, and waits to be killed.
_RUN = r'''
import sys, time
sys.path.insert(0, sys.argv[1])
import harness
harness.PROGRAMS["keytest"] = sys.argv[2]
s = harness.Session([harness.program("keytest")])
s.start()
s.wait_for("Key tester")
print(harness.run_dir(), s.pane("#{pid}"), s.pid(), flush=True)
time.sleep(600)
'''


class HarnessTest(harness.TestCase):
    def test_a_killed_run_leaves_nothing_behind(self):
        run = subprocess.Popen([sys.executable, "-c", _RUN, os.path.dirname(os.path.abspath(harness.__file__)),
                                harness.program("keytest")], stdout=subprocess.PIPE, text=True)
        try:
            directory, server, program = run.stdout.readline().split()
            self.assertTrue(os.path.isdir(directory))
        finally:
            run.send_signal(signal.SIGSTOP)
            run.kill()
            run.wait()
            run.stdout.close()
        self.assertTrue(harness.process_gone(int(server)), "the tmux server outlived the run")
        self.assertTrue(harness.process_gone(int(program)), "keytest outlived the run")
        harness.poll_until(lambda: os.path.exists(directory), lambda there: not there, harness.DEFAULT_TIMEOUT,
                           lambda _: "%s is still there" % directory)


if __name__ == "__main__":
    harness.main()
