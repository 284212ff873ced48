#!/usr/bin/env python3
"""Adds translations to the program's dictionary (resources/lang/LNG.xml).

    scripts/lng_merge.py NEW.json [MORE.json ...]

Each JSON file is an object: Russian key (the text between the braces, exactly)
-> {"de": ..., "it": ..., "en": ..., "pl": ..., "ua": ...}. New keys are appended
as the program's XML writer spells them; entries already in the dictionary stay
as they are (a key matches ignoring case, as the program looks it up). An entry
that lacks a language, or whose placeholders or line breaks differ from its
key's, is refused and listed, so that no language shows a wrong value.
"""

import argparse
import json
import re
import sys
from pathlib import Path

LANGUAGES = ("de", "it", "en", "pl", "ua")
DICTIONARY = Path(__file__).resolve().parent.parent / "resources" / "lang" / "LNG.xml"
INDENT = "  "

# The references the program's writer uses: control characters in texts only,
# "/" only in element names.
NAME_ENTITIES = {"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;",
                 "\n": "&#10;", "\r": "&#13;", "/": "&#47;"}
TEXT_ENTITIES = dict({chr(c): f"&#{c};" for c in range(32)}, **{k: v for k, v in NAME_ENTITIES.items() if k != "/"})
UNESCAPE = re.compile("|".join(re.escape(v) for v in NAME_ENTITIES.values()))
REFERENCE_OF = {v: k for k, v in NAME_ENTITIES.items()}

# printf-style placeholders and %% keep their order; Qt's %1..%9 may move.
PLACEHOLDER = re.compile(r"%(%|[-+#0]*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|q|j|z|t)?[diouxXeEfFgGcsp]|[1-9])")
ENTRY = re.compile(r"^" + INDENT + r"<([^/][^>]*)>$", re.M)


def escape(text, entities):
    return "".join(entities.get(c, c) for c in text)


def escape_text(text):
    """A text as the writer spells it: a blank at either end as a reference too."""
    first = last = ""
    if text.startswith(" "):
        first, text = "&#32;", text[1:]
    if text.endswith(" "):
        last, text = "&#32;", text[:-1]
    return first + escape(text, TEXT_ENTITIES) + last


def unescape(text):
    return UNESCAPE.sub(lambda m: REFERENCE_OF[m.group(0)], text)


def shape(text):
    ordered, numbered = [], []
    for match in PLACEHOLDER.finditer(text):
        found = match.group(0)
        (numbered if len(found) == 2 and found[1].isdigit() else ordered).append(found)
    return ordered, sorted(numbered), text.count("\n")


def fault(key, translations):
    """Why the entry cannot go in, or None."""
    if not key.strip() or "{" in key or "}" in key:
        return "the key is empty or holds a brace"
    if not isinstance(translations, dict):
        return "not an object of languages"
    for language in LANGUAGES:
        text = translations.get(language)
        if not isinstance(text, str) or not text.strip():
            return f"no {language}"
        if shape(text) != shape(key):
            return f"{language} changes placeholders or line breaks: {text!r}"
    return None


def entry_text(key, translations):
    name = escape(key, NAME_ENTITIES)
    lines = [f"{INDENT}<{name}>"]
    lines += [f"{INDENT * 2}<{lang}>{escape_text(translations[lang])}</{lang}>" for lang in LANGUAGES]
    lines.append(f"{INDENT}</{name}>")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="+", type=Path)
    parser.add_argument("--dictionary", type=Path, default=DICTIONARY)
    args = parser.parse_args()

    text = args.dictionary.read_text(encoding="utf-8")
    close = text.rindex("</LNG>")
    known = {unescape(name).upper() for name in ENTRY.findall(text)}
    added, kept, refused = [], 0, 0
    for path in args.files:
        for key, translations in json.loads(path.read_text(encoding="utf-8")).items():
            if key.upper() in known:
                kept += 1
                continue
            why = fault(key, translations)
            if why:
                refused += 1
                print(f"{path.name}: refused {key!r}: {why}", file=sys.stderr)
                continue
            known.add(key.upper())
            added.append(entry_text(key, translations))
    args.dictionary.write_text(text[:close] + "".join(added) + text[close:], encoding="utf-8")
    print(f"{len(added)} added, {kept} already there, {refused} refused")
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
