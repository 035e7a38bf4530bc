#!/usr/bin/python3
"""Checks that --best builds the very document that the default level builds.

    same_tree.py SKARVEL [--all] [PAGE_FOLDER...]

Compacts copies of the pages in the folders given (a spread sample of each,
or every page with --all), of the test pages and of generated pages, once at
the default level and once with --best, parses both results with html5lib
and compares the two documents node for node: the DOCTYPE and the quirks
mode it sets, every element with its attributes in order, every text node
byte for byte, every comment. The parser's rules are its own: nothing here
knows which tags --best leaves out. Also checks that a second --best run
changes nothing and that --best on the default level's output gives what
--best gives on the original. Exits 1 and names the first difference of each
page that fails.
"""

import json
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile

import html5lib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import css_form  # noqa: E402  (what a stylesheet says)
import json_form  # noqa: E402  (what a JSON text says)
import same_document  # noqa: E402  (the pages it checks)


HTML = "http://www.w3.org/1999/xhtml"


# The HTML standard's JavaScript MIME types.
JAVASCRIPT_TYPES = {
    "application/ecmascript", "application/javascript", "application/x-ecmascript",
    "application/x-javascript", "text/ecmascript", "text/javascript", "text/javascript1.0",
    "text/javascript1.1", "text/javascript1.2", "text/javascript1.3", "text/javascript1.4",
    "text/javascript1.5", "text/jscript", "text/livescript", "text/x-ecmascript",
    "text/x-javascript"}


def script_goal_of(attributes):
    """"script" or "module" for a SCRIPT a browser runs, by its TYPE (or
    LANGUAGE where it has none), as the HTML standard reads them."""
    if "type" in attributes:
        kind = attributes["type"].strip(" \t\n\r\f").lower()
    elif attributes.get("language"):
        kind = "text/" + attributes["language"].strip(" \t\n\r\f").lower()
    else:
        kind = ""
    if kind == "module":
        return "module"
    return "script" if kind == "" or kind in JAVASCRIPT_TYPES else None


SCRIPT_TREES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "browser",
                            "script_trees.mjs")


def script_trees(scripts):
    """acorn's syntax trees of (goal, source) scripts, without positions."""
    data = json.dumps([[source, goal] for goal, source in scripts])
    out = subprocess.run(["node", SCRIPT_TREES], input=data.encode("latin-1"),
                         capture_output=True, check=True)
    return json.loads(out.stdout)


def same_scripts(before, after):
    """The two documents with each pair of scripts that differ in text put
    as the syntax trees acorn parses them to."""
    pairs = [i for i, (x, y) in enumerate(zip(before, after))
             if x != y and x[0] == "js" and y[0] == "js" and x[1] == y[1]]
    if not pairs:
        return before, after
    trees = script_trees([before[i][1:] for i in pairs] + [after[i][1:] for i in pairs])
    before, after = list(before), list(after)
    for n, i in enumerate(pairs):
        before[i] = ("js-tree", trees[n])
        after[i] = ("js-tree", trees[len(pairs) + n])
    return before, after


def document(data):
    """The document html5lib builds from `data`, as a list of nodes in
    document order, text nodes whole. The text of an HTML STYLE element is
    compared by what its CSS says, as tinycss2 reads it, that of a SCRIPT
    of JSON by its JSON, and that of a SCRIPT of JavaScript by the syntax
    tree acorn parses it to, where its text differs: --best makes them
    smaller."""
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"),
                                 namespaceHTMLElements=True)
    tree = parser.parse(data.decode("latin-1"))
    nodes = [("mode", parser.compatMode)]
    text = []
    in_style = in_json = False
    script_goal = None
    for token in html5lib.getTreeWalker("etree")(tree):
        kind = token["type"]
        if kind in ("Characters", "SpaceCharacters"):
            text.append(token["data"])
            continue
        if text:
            whole = "".join(text)
            if in_style:
                nodes.append(("css", css_form.css_form(whole)))
            elif in_json:
                nodes.append(json_form.json_form(whole))
            elif script_goal:
                nodes.append(("js", script_goal, whole))
            else:
                nodes.append(("text", whole))
            text = []
        attributes = {k.lower(): v for (_, k), v in token["data"].items()} if kind in (
            "StartTag", "EmptyTag") else {}
        html_start = kind == "StartTag" and token["namespace"] == HTML
        in_style = (html_start and token["name"] == "style" and
                    attributes.get("type", "").lower() in ("", "text/css"))
        json_type = attributes.get("type", "").strip(" \t\n\r\f").lower()
        in_json = (html_start and token["name"] == "script" and "src" not in attributes and
                   (json_type in ("application/json", "importmap", "speculationrules") or
                    json_type.endswith("+json")))
        script_goal = (script_goal_of(attributes)
                       if html_start and token["name"] == "script" and "src" not in attributes
                       else None)
        if kind in ("StartTag", "EmptyTag"):
            attributes = tuple(token["data"].items())
            nodes.append((kind, token["namespace"], token["name"], attributes))
        elif kind == "EndTag":
            nodes.append((kind, token["namespace"], token["name"]))
        elif kind == "Comment":
            nodes.append((kind, token["data"]))
        elif kind == "Doctype":
            nodes.append((kind, token["name"], token["publicId"], token["systemId"]))
    if text:
        nodes.append(("text", "".join(text)))
    return nodes


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"node {i}: {x!r} became {y!r}"
    return f"{len(a)} nodes became {len(b)}"


def check(item):
    name, default, best, best_again, best_of_default = item
    if best_again != best:
        return f"{name}: a second --best run changes it"
    if best_of_default != best:
        return f"{name}: --best on the default output differs from --best on the original"
    before, after = document(default), document(best)
    if before != after:
        before, after = same_scripts(before, after)
    if before != after:
        return f"{name}: {first_difference(before, after)}"
    return None


def compact(skarvel, work, pages, flags):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for name, data in pages.items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
    names = sorted(pages)
    for i in range(0, len(names), 200):
        subprocess.run([skarvel, "--no-backup", *flags, "--"] + names[i:i + 200], cwd=work,
                       check=True)
    result = {}
    for name in names:
        with open(os.path.join(work, name), "rb") as f:
            result[name] = f.read()
    return result


def main():
    args = sys.argv[1:]
    skarvel = os.path.abspath(args.pop(0))
    if "--all" in args:
        args.remove("--all")
        same_document.SAMPLE_PER_FOLDER = 10**9
    folders = [f for f in args if os.path.isdir(f)]
    for missing in sorted(set(args) - set(folders)):
        print(f"{missing}: no such folder of pages")
    test_data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    originals = dict(same_document.pages(folders, test_data))
    work = tempfile.mkdtemp(prefix="skarvel-tree-")
    try:
        where = os.path.join(work, "pages")
        default = compact(skarvel, where, originals, [])
        best = compact(skarvel, where, originals, ["--best"])
        best_again = compact(skarvel, where, best, ["--best"])
        best_of_default = compact(skarvel, where, default, ["--best"])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    items = [(n, default[n], best[n], best_again[n], best_of_default[n]) for n in sorted(originals)]
    with multiprocessing.Pool() as pool:
        failures = [f for f in pool.imap(check, items, chunksize=8) if f]
    for failure in failures:
        print(failure)
    saved = sum(len(d) - len(best[n]) for n, d in default.items())
    print(f"{len(items)} pages, {len(failures)} with a different document; --best saves "
          f"{saved} bytes more than the default level "
          f"({100 * saved / sum(len(d) for d in originals.values()):.2f}% of the originals)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
