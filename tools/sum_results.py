#!/usr/bin/env python3
"""Sums the GoogleTest XML results of the given build folders: prints
'passed failed'.

A test program that crashed leaves no XML (or an XML without failures);
ctest lists it as failed, and it counts here as one more failure, so a crash
is never a silent pass."""
import glob
import os
import sys
import xml.etree.ElementTree as ET

passed = failed = 0
for build in sys.argv[1:]:
    clean = set()
    for path in glob.glob(os.path.join(build, "test-results", "*.xml")):
        name = os.path.splitext(os.path.basename(path))[0]
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError:
            continue
        tests = int(root.get("tests", 0))
        bad = int(root.get("failures", 0)) + int(root.get("errors", 0))
        skipped = int(root.get("skipped", 0)) + int(root.get("disabled", 0))
        passed += tests - bad - skipped
        failed += bad
        if bad == 0:
            clean.add(name)
    failed_log = os.path.join(build, "Testing", "Temporary", "LastTestsFailed.log")
    if os.path.exists(failed_log):
        for line in open(failed_log):
            name = line.strip().split(":", 1)[-1]
            if name and (name in clean or not os.path.exists(
                    os.path.join(build, "test-results", name + ".xml"))):
                failed += 1
print(passed, failed)
