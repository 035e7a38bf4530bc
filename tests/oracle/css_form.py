"""What a stylesheet says, as tinycss2 reads it, for comparing two sheets.

css_form(text) gives a sheet's rules, and in each its selector list or
at-rule prelude and its block, split into declarations and nested rules;
each list of tokens with whitespace only where it stands between two tokens
neither of which is punctuation that whitespace beside means nothing to.
Comments are left out but licence ones ("/*! ... */"). Two sheets whose
forms are equal say the same to a browser, up to whitespace the grammar
ignores. The tokenizer and these rules are tinycss2's and this file's own:
nothing here comes from the program's CSS code.
"""

import tinycss2

# Punctuation beside which whitespace means nothing, anywhere.
PUNCTUATION = {",", ";", ":"}
# In a selector list, at its top level: the combinators but the descendant one.
COMBINATORS = {">", "+", "~"}
# Beside "!" of "!important", in a declaration's value.
BANG = {"!"}
# At-rules whose block holds rules, and those whose block holds declarations.
RULE_BLOCKS = {"media", "supports", "layer", "container", "scope", "starting-style",
               "document", "keyframes", "-webkit-keyframes", "-moz-keyframes",
               "-o-keyframes"}


def _is_punctuation(token, extra):
    return token.type == "literal" and token.value in (PUNCTUATION | extra)


# Units of length (CSS Values 4): a zero of any is the same length as "0".
LENGTH_UNITS = {
    "px", "cm", "mm", "q", "in", "pt", "pc", "em", "rem", "ex", "rex", "cap", "rcap", "ch",
    "rch", "ic", "ric", "lh", "rlh", "vw", "svw", "lvw", "dvw", "vh", "svh", "lvh", "dvh",
    "vi", "svi", "lvi", "dvi", "vb", "svb", "lvb", "dvb", "vmin", "svmin", "lvmin", "dvmin",
    "vmax", "svmax", "lvmax", "dvmax", "cqw", "cqh", "cqi", "cqb", "cqmin", "cqmax"}


def _number_form(token, top_of_value):
    """A number, percentage or dimension by its value, not how it is written;
    a zero length at the top of a declaration's value as "0"."""
    unit = token.lower_unit if token.type == "dimension" else None
    if top_of_value and token.value == 0 and (
            (token.type == "number" and token.is_integer) or unit in LENGTH_UNITS):
        return ("zero",)
    return (token.type, token.value, token.is_integer, unit)


def _hash_form(token):
    """A colour by its digits: "#fc0" is "#ffcc00"."""
    value = token.value.lower()
    if len(value) in (3, 4) and all(c in "0123456789abcdef" for c in value):
        value = "".join(c * 2 for c in value)
    return ("hash", value)


def tokens_form(tokens, extra=frozenset(), colon_is_punctuation=True, value=0):
    """A list of component values: whitespace as " " where it separates.
    `value`: 1 at the top of a declaration's value, 2 inside it."""
    form = []
    last = None
    space = False
    punctuation = PUNCTUATION | extra
    if not colon_is_punctuation:
        punctuation = punctuation - {":"}
    for token in tokens:
        if token.type == "whitespace":
            space = True
            continue
        if token.type == "comment":
            if token.value.startswith("!"):
                form.append(("comment", token.value))
            continue
        is_punct = token.type == "literal" and token.value in punctuation
        last_punct = last is not None and last.type == "literal" and last.value in punctuation
        if space and last is not None and not is_punct and not last_punct:
            form.append(" ")
        space = False
        form.append(_token_form(token, colon_is_punctuation, value))
        last = token
    return tuple(form)


MATH = {"calc", "min", "max", "clamp", "round", "mod", "rem", "abs", "sign", "sin", "cos",
        "tan", "asin", "acos", "atan", "atan2", "pow", "sqrt", "hypot", "log", "exp",
        "-webkit-calc", "-moz-calc"}


def _token_form(token, colon_is_punctuation, value):
    inner = 2 if value else 0
    if token.type == "function":
        if token.lower_name in MATH:
            inner = 0  # compared as written
        return ("function", token.lower_name,
                tokens_form(token.arguments, colon_is_punctuation=colon_is_punctuation,
                            value=inner))
    if token.type in ("() block", "[] block", "{} block"):
        return (token.type, tokens_form(token.content, colon_is_punctuation=colon_is_punctuation,
                                        value=inner))
    if value and token.type in ("number", "percentage", "dimension"):
        return _number_form(token, value == 1)
    if value and token.type == "hash":
        return _hash_form(token)
    return (token.type, token.serialize())


def _selector_form(prelude):
    return tokens_form(prelude, COMBINATORS, colon_is_punctuation=False)


def block_form(content):
    """A style rule's block: declarations and nested rules, in order."""
    items, item = [], []
    for token in list(content) + [None]:
        if token is None or (token.type == "literal" and token.value == ";"):
            items.append(item)
            item = []
        elif token.type == "{} block" and not _starts_declaration(item):
            items.append(item + [token])
            item = []
        else:
            item.append(token)
    form = []
    for item in items:
        significant = [t for t in item if t.type not in ("whitespace", "comment")]
        licences = tuple(("comment", t.value) for t in item
                         if t.type == "comment" and t.value.startswith("!"))
        if not significant:
            if licences:
                form.append(licences)
            continue
        first = significant[0]
        if first.type == "at-keyword":
            form.append(_at_rule_form(first.lower_value, item[item.index(first) + 1:]))
        elif significant[-1].type == "{} block":
            block = significant[-1]
            prelude = item[:item.index(block)]
            form.append(("rule", _selector_form(prelude), block_form(block.content)))
        else:
            form.append(_declaration_form(item))
    return tuple(form)


def _starts_declaration(item):
    """Whether tokens read so far are an ident and a colon: then a {} block
    is part of a value (a custom property's), not a nested rule's."""
    significant = [t for t in item if t.type not in ("whitespace", "comment")]
    return (len(significant) >= 2 and significant[0].type == "ident" and
            significant[0].value.startswith("--") and
            significant[1].type == "literal" and significant[1].value == ":")


def _declaration_form(item):
    significant = [i for i, t in enumerate(item) if t.type not in ("whitespace", "comment")]
    first = item[significant[0]]
    if (first.type == "ident" and len(significant) > 1 and
            item[significant[1]].type == "literal" and item[significant[1]].value == ":"):
        value = item[significant[1] + 1:]
        if first.value.startswith("--"):
            # A custom property's value is what is written, but its ends.
            return ("custom", first.value, tinycss2.serialize(value).strip())
        return ("declaration", first.lower_value, tokens_form(value, BANG, value=1))
    return ("other", tokens_form(item))


def _at_rule_form(name, rest):
    """An at-rule inside a block: its prelude up to ";" or its block."""
    block = next((t for t in rest if t.type == "{} block"), None)
    prelude = rest[:rest.index(block)] if block is not None else rest
    content = None
    if block is not None:
        content = (rules_form(tinycss2.parse_rule_list(block.content))
                   if name in RULE_BLOCKS else block_form(block.content))
    return ("at", name, tokens_form(prelude), content)


def rules_form(rules):
    form = []
    for rule in rules:
        if rule.type == "qualified-rule":
            form.append(("rule", _selector_form(rule.prelude), block_form(rule.content)))
        elif rule.type == "at-rule":
            content = None
            if rule.content is not None:
                content = (rules_form(tinycss2.parse_rule_list(rule.content))
                           if rule.lower_at_keyword in RULE_BLOCKS else block_form(rule.content))
            form.append(("at", rule.lower_at_keyword, tokens_form(rule.prelude), content))
        elif rule.type == "comment":
            if rule.value.startswith("!"):
                form.append(("comment", rule.value))
        elif rule.type == "error":
            form.append(("error", rule.kind))
    return tuple(form)


def css_form(text):
    return rules_form(tinycss2.parse_stylesheet(text, skip_comments=False, skip_whitespace=True))
