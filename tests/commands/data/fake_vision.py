#!/usr/bin/env python3
"""The vision program's stand-in for the tests, run in the test's scratch folder.

Each call appends the first line of target_image.txt ("missing" without the file) to
vision_calls.txt, so the test counts the calls and sees the outline handed over. The answer is
line k of vision_answers.txt for the k-th call (the last line repeats): printed as it is, except
"@none" (prints nothing) and "@big" (a megabyte of text without an answer).
"""
import os
import sys

calls = 0
if os.path.exists("vision_calls.txt"):
    with open("vision_calls.txt") as log:
        calls = len(log.read().splitlines())

first = "missing"
if os.path.exists("target_image.txt"):
    with open("target_image.txt") as points:
        first = points.readline().strip()
with open("vision_calls.txt", "a") as log:
    log.write(first + "\n")

with open("vision_answers.txt") as table:
    answers = table.read().splitlines()
answer = answers[min(calls, len(answers) - 1)]
if answer == "@big":
    sys.stdout.write("x" * (1 << 20))
elif answer != "@none":
    print(answer)
