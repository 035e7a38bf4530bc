"""What a JSON text says, for comparing two: its tokens without the
whitespace between them, strings and numbers by their bytes, where Python's
json module reads the text as one value (NaN and the like refused); the
text itself where it does not."""

import json
import re

TOKEN = re.compile(r'\s*("(?:[^"\\\x00-\x1f]|\\.)*"|-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?|'
                   r'true|false|null|[\[\]{}:,])')


def _refuse(name):
    raise ValueError(name)


def json_form(text):
    try:
        value = json.loads(text, parse_constant=_refuse)
    except ValueError:
        return ("text", text)
    tokens = []
    at = 0
    while at < len(text):
        match = TOKEN.match(text, at)
        if not match:
            if text[at:].strip(" \t\r\n"):
                return ("text", text)
            break
        tokens.append(match.group(1))
        at = match.end()
    return ("json", json.dumps(value, sort_keys=False), tuple(tokens))
