#!/usr/bin/python3
"""Checks that compacting keeps the document an independent HTML5 parser builds.

    same_document.py SKARVEL [PAGE_FOLDER...]
    same_document.py --write-pages FOLDER   (the test and generated pages)

Compacts copies of the pages in the folders given (every page of a small
folder, a spread sample of a large one), of the test pages and of generated
pages, then parses each page before and after with html5lib and compares:

- the elements, in document order, with byte-identical attribute values;
- the words a reader sees, split at whitespace and at the tags of the
  elements around which no browser shows whitespace.

Pages in XML syntax (the corpus's pages that begin with an XML declaration,
compacted once more under an .xhtml name) must stay well-formed XML, with the
same words. It also checks that compacting the result again changes
nothing. Exits 1 and names the first difference of each page that fails.
"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

import xml.parsers.expat

import html5lib

SAMPLE_PER_FOLDER = 400

# What separates words and what a reader never sees, from the HTML standard's
# rendering section (its default style sheet), not from the engine's tables.
# Elements displayed as blocks, list items, table parts, and BR: whitespace
# next to them may go.
# DIALOG is not among them: an open one is positioned out of the flow.
BREAKS = set("""html body address blockquote center div figure figcaption footer form
header hr legend listing main p plaintext pre search xmp article aside h1 h2 h3 h4 h5 h6
hgroup nav section dir dd dl dt menu ol ul li table caption colgroup col thead tbody tfoot tr
td th fieldset details summary optgroup option frameset frame br""".split())

# Elements displayed as none: their text is no word a reader sees, and they
# do not separate the words around them.
HIDDEN = set("""area base basefont datalist head link meta noembed noframes param rp script
style template title""".split())

# Elements that a parser opens again in each block where an unclosed one is
# still active. A whitespace text node makes such a copy too, so removing
# whitespace can move where the copies begin (a DIV inside a copy of an A, or
# an A inside the DIV) while every word keeps the same formatting. So these
# are compared as the formatting of each word, and as a set.
FORMATTING = set("a b big code em font i nobr s small strike strong tt u".split())

SPACE = re.compile(r"[ \t\n\r\f]+")


def parse(data):
    # Latin-1 maps each byte to one character, so any page parses the same
    # way before and after, whatever its encoding.
    return html5lib.parse(data.decode("latin-1"), treebuilder="etree",
                          namespaceHTMLElements=False)


def local_name(tag):
    return tag.split("}")[-1] if isinstance(tag, str) else None


class Document:
    def __init__(self, data):
        self.elements = []      # all but formatting elements, in order, with attributes
        self.formatting = set()  # the formatting elements, with attributes
        self.words = []         # (word, the formatting it has)
        self._pieces = []       # (text or None for a break, formatting)
        self._walk(parse(data), ())
        word, style = "", frozenset()
        for piece, formatting in self._pieces + [(None, ())]:
            parts = [None] if piece is None else SPACE.split(piece)
            for i, part in enumerate(parts):
                if i > 0 or part is None:
                    if word:
                        self.words.append((word, style))
                    word, style = "", frozenset()
                if part:
                    word += part
                    style = style | frozenset(formatting)

    def _walk(self, element, formatting, shown=True):
        name = local_name(element.tag)
        if name is not None:  # comments and other nodes have no string tag
            attributes = tuple(sorted(element.attrib.items()))
            if name in FORMATTING:
                self.formatting.add((name, attributes))
                inside = formatting + ((name, attributes),)
            else:
                self.elements.append((name, attributes))
                inside = formatting
            # What a hidden element holds is still compared as elements, but
            # no word of it is seen, and it separates nothing.
            shows = shown and not (name in HIDDEN or "hidden" in element.attrib or
                                   (name == "dialog" and "open" not in element.attrib))
            breaks = shows and name in BREAKS
            if breaks:
                self._pieces.append((None, ()))
            if element.text and shows:
                self._pieces.append((element.text, inside))
            for child in element:
                self._walk(child, inside, shows)
            if breaks:
                self._pieces.append((None, ()))
        if element.tail and shown:
            self._pieces.append((element.tail, formatting))


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i, x, y
    return min(len(a), len(b)), a[len(b):len(b) + 1], b[len(a):len(a) + 1]


def compare(name, before, after):
    a, b = Document(before), Document(after)
    if a.elements != b.elements:
        i, x, y = first_difference(a.elements, b.elements)
        return f"{name}: element {i} differs: {x!r} became {y!r}"
    if a.formatting != b.formatting:
        return f"{name}: formatting differs: {sorted(a.formatting ^ b.formatting)!r}"
    if a.words != b.words:
        i, x, y = first_difference(a.words, b.words)
        context = " ".join(w for w, _ in a.words[max(0, i - 3):i + 3])
        return f"{name}: word {i} differs: {x!r} became {y!r} (near: {context!r})"
    return None


def generated_pages(count):
    """Pages heavy in whitespace, quotes, "=", comments and protected
    elements, with tags that a parser drops or moves (table parts outside a
    table, end tags that close nothing, a second BODY), text directly in
    tables, and elements that are never shown."""
    rng = random.Random(2026)
    # A page that holds a form feed is left as it is: only one page in ten has them.
    spaces = [" ", "  ", "\t", "\r\n", "\n", " \n\t "]
    form_feed = [False]
    words = ["word", "other", "=", "a=b", " = ", "'", '"', " < ", "<3", " < b", ">", "&amp;", "& ", "\xa0",
             "x\xa0y", "cgi[]", "Ä"]
    leaves = ["<br>", "<br/>", '<img src="a.gif" alt="cat" border="0">', "<img src=a.gif alt=\"\" />",
              '<input value="v  w">', '<input type="text" disabled/>', "<!-- gone -->",
              "<!--#include virtual=\"x\" -->", "<!--[if IE]> <p>ie</p> <![endif]-->",
              "<textarea>  t  </textarea>", "<script> var  a = 1; if (a < b) {} </script>",
              "<code>c = 1</code>", '<abbr title="a = b">ab</abbr>']
    strays = ["</div>", "<td>", "</td>", "</li>", "<tr>", "<caption>", "<col>", "</p>", "</br>",
              "<body>", "<html lang=en>", "<head>", "<!DOCTYPE html>", "</body>", "</html>",
              "<form>", "</form>", "</h3>", "</table>", "</ul>",
              '<meta itemprop="x" content="y">', '<link rel="x" href="y.css">',
              '<span hidden>h</span>', '<div hidden> <p>h</p> </div>', "<dialog> <p>d</p> </dialog>",
              "<template> <p>t</p> </template>", "<title> t </title>"]
    inline = ["b", "i", "em", "span", "code", "my-tag", "small"]

    def space():
        if form_feed[0] and rng.random() < 0.1:
            return "\f"
        return rng.choice(spaces) if rng.random() < 0.6 else ""

    def phrase(depth):
        out = []
        for _ in range(rng.randrange(1, 7)):
            r = rng.random()
            if r < 0.45:
                out.append(rng.choice(words))
            elif r < 0.6:
                out.append(rng.choice(leaves))
            elif r < 0.68:
                out.append(rng.choice(strays))
            elif depth < 3:
                tag = rng.choice(inline)
                if rng.random() < 0.3:
                    out.append(f'<a href="x.html" title="a  b" class = "k">{phrase(depth + 1)}</a>')
                else:
                    out.append(f"<{tag}>{space()}{phrase(depth + 1)}{space()}</{tag}>")
            out.append(space())
        return "".join(out)

    def block(depth):
        r = rng.random()
        s = space
        if r < 0.3 or depth > 2:
            tag = rng.choice(["p", "div", "h2", "li", "dd"])
            return f"<{tag} class=\"c\">{s()}{phrase(0)}{s()}</{tag}>"
        if r < 0.45:
            return f"<pre>{s()}a  =  b\n   {phrase(0)}{s()}</pre>"
        if r < 0.6:
            cells = "".join(f"{s()}<td width=\"10\">{s()}{phrase(0)}{s()}</td>" for _ in range(2))
            # Now and then text directly in the table, which a parser moves out.
            loose = (lambda: rng.choice(words) + s()) if rng.random() < 0.3 else (lambda: "")
            return f"<table>{s()}{loose()}<tr>{cells}{s()}{loose()}</tr>{s()}{loose()}</table>"
        if r < 0.66:
            tag = rng.choice(["div hidden", "dialog", "dialog open", "p hidden", "section"])
            return f"<{tag}>{s()}{phrase(0)}{s()}</{tag.split()[0]}>"
        if r < 0.75:
            items = "".join(f"{s()}<li>{s()}{phrase(0)}" for _ in range(3))
            return f"<ul>{items}{s()}</ul>"
        return f"<div>{s()}" + s().join(block(depth + 1) for _ in range(rng.randrange(1, 4))) + \
            f"{s()}</div>"

    for n in range(count):
        form_feed[0] = n % 10 == 9
        body = space().join(block(0) for _ in range(rng.randrange(1, 12)))
        head = ("<!DOCTYPE html>\n<html>\n<head>\n  <title> T </title>\n  <meta charset=utf-8>\n"
                "  <style> p {  color : red } </style>\n</head>\n")
        page = head + "<body>\n" + body + "\n</body>\n</html>\n"
        yield f"generated-{n:04}.html", page.encode("latin-1")


def pages(folders, test_data):
    for folder in folders:
        names = sorted(f for f in os.listdir(folder) if os.path.isfile(os.path.join(folder, f)))
        step = max(1, len(names) // SAMPLE_PER_FOLDER)
        for name in names[::step]:
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            yield f"{os.path.basename(folder)}-{name}", data
            # An XHTML page under an XML name, which is served and parsed as XML.
            if data.startswith(b"<?xml"):
                yield f"{os.path.basename(folder)}-{name}.xhtml", data
    # The test pages, and those of the sites in folders beside them.
    for root, _, files in sorted(os.walk(test_data)):
        for name in sorted(files):
            path = os.path.join(root, name)
            if root != test_data and not name.endswith((".html", ".htm")):
                continue  # a site's stylesheets
            relative = os.path.relpath(path, test_data).replace(os.sep, "-")
            with open(path, "rb") as f:
                yield f"data-{relative}", f.read()
    yield from generated_pages(300)


def xml_text(data):
    """The text of a well-formed XML document, whitespace runs as one space;
    None where it is not well-formed."""
    parts = []
    parser = xml.parsers.expat.ParserCreate()
    parser.CharacterDataHandler = parts.append
    # Entities declared in a DTD outside the file are text of their own.
    parser.SetParamEntityParsing(xml.parsers.expat.XML_PARAM_ENTITY_PARSING_NEVER)
    parser.DefaultHandler = lambda text: parts.append(text) if text.startswith("&") else None
    try:
        parser.Parse(data, True)
    except xml.parsers.expat.ExpatError:
        return None
    return SPACE.sub(" ", " ".join(parts)).strip()


def compare_xml(name, before, after):
    """An XML page well-formed before is well-formed after, with the same text."""
    text_before = xml_text(before)
    if text_before is None:
        return None
    text_after = xml_text(after)
    if text_after is None:
        return f"{name}: well-formed XML before, not after"
    if text_after != text_before:
        return f"{name}: its XML text changed"
    return None


def compact(skarvel, work, originals):
    for name, data in originals.items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
    names = sorted(originals)
    for i in range(0, len(names), 200):
        subprocess.run([skarvel, "--"] + names[i:i + 200], cwd=work, check=True)
    result = {}
    for name in names:
        with open(os.path.join(work, name), "rb") as f:
            result[name] = f.read()
    return result


def write_pages(folder):
    """Writes the test pages and the generated pages into `folder`, for the
    browser check."""
    os.makedirs(folder, exist_ok=True)
    test_data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    for name, data in pages([], test_data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--write-pages":
        write_pages(sys.argv[2])
        return 0
    skarvel = os.path.abspath(sys.argv[1])
    folders = [f for f in sys.argv[2:] if os.path.isdir(f)]
    for missing in sorted(set(sys.argv[2:]) - set(folders)):
        print(f"{missing}: no such folder of pages")
    if not folders:
        print("No real pages given: only the test and generated pages are checked")
    test_data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    originals = dict(pages(folders, test_data))
    work = tempfile.mkdtemp(prefix="skarvel-oracle-")
    try:
        once = compact(skarvel, work, originals)
        shutil.rmtree(work)
        os.mkdir(work)
        twice = compact(skarvel, work, once)
    finally:
        shutil.rmtree(work)
    failures = 0
    for name in sorted(originals):
        problem = compare(name, originals[name], once[name])
        if problem is None and name.endswith(".xhtml"):
            problem = compare_xml(name, originals[name], once[name])
        if problem is None and twice[name] != once[name]:
            problem = f"{name}: a second run changes it"
        if problem:
            failures += 1
            print(problem)
    print(f"{len(originals)} pages, {failures} changed for a reader or by a second run")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
