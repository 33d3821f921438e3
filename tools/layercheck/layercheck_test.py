#!/usr/bin/env python3
"""The layer check passes a tree that only looks down and names each include
that looks up, or a folder it does not know."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layercheck.py")


def run_on(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, "src", path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    def test_includes_that_look_down_pass(self):
        code, out = run_on({
            "base/string.h": "#pragma once\n",
            "data/object.h": '#include "base/string.h"\n#include "data/other.h"\n#include <vector>\n',
            "app/main.cpp": '#include "data/object.h"\n#include "widgets/table.h"\n',
        })
        self.assertEqual(code, 0, out)

    def test_an_include_that_looks_up_is_named(self):
        code, out = run_on({
            "data/object.cpp": '#include "data/object.h"\n\n#include "widgets/error_text.h"\n',
            "values/convertor.h": '#include "uik/notifier.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertIn("src/data/object.cpp:3: includes widgets/error_text.h, a layer above data", out)
        self.assertNotIn("values", out)

    def test_a_folder_outside_the_list_is_named(self):
        code, out = run_on({"fields/view.h": '#include "base/string.h"\n'})
        self.assertEqual(code, 1)
        self.assertIn("src/fields: folder not in tools/layercheck/layers.txt", out)

    def test_the_project_tree_keeps_its_layers(self):
        done = subprocess.run([sys.executable, CHECK], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout)


if __name__ == "__main__":
    unittest.main()
