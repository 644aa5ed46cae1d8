"""Prints the test cases of an end-to-end module, one Class.test_name a line, read from its source
without importing it (which may need a browser's driver or a wine prefix), so that each case is a
test of its own to ctest: one that hangs costs its own deadline, not the whole module's."""

import ast
import sys


def cases(source):
    tree = ast.parse(source)
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}

    def bases(node):
        return [base.id if isinstance(base, ast.Name) else base.attr for base in node.bases
                if isinstance(base, (ast.Name, ast.Attribute))]

    def is_test_case(name):
        return name == "TestCase" or name in classes and any(is_test_case(b) for b in bases(classes[name]))

    def methods(name):
        if name not in classes:
            return []
        own = [f.name for f in classes[name].body if isinstance(f, ast.FunctionDef) and f.name.startswith("test")]
        return own + [m for b in bases(classes[name]) for m in methods(b) if m not in own]

    for name, node in classes.items():
        if is_test_case(name):
            for method in sorted(set(methods(name))):
                yield f"{name}.{method}"


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        print("\n".join(cases(f.read())))
