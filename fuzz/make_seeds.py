#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into OUT/seeds/<target>: the inputs of the
html5lib conformance data (tree-construction #data, tokenizer inputs, encoding #data), of the
URL Standard's test data (tests/conformance/url-tests), of our own parser regressions and small
hand-made hostile cases; and the inputs the fuzzers once found
faults with into OUT/regressions/<target>, which fuzz/run runs before fuzzing: the #data of each
case in tests/conformance/regressions/*.dat (named <file>#<case number>, as the conformance
runner reports it) and the finds whose fault needs their size. Everything is made in the build
directory each time; nothing made is committed.

    fuzz/make_seeds.py [--data HTML5LIB_DIR] OUT
"""

import argparse
import hashlib
import json
import pathlib
import re
import sys

# Our own parser regressions, whole-tree cases in the html5lib tree-construction format.
REGRESSION_CASES = (pathlib.Path(__file__).resolve().parent.parent / "tests" / "conformance"
                    / "regressions")

# The URL Standard's test data (web-platform-tests), kept in the repository.
URL_TESTS = (pathlib.Path(__file__).resolve().parent.parent / "tests" / "conformance"
             / "url-tests")


def url_test_inputs():
    """The weburl_fuzzer inputs of the URL test data: "BASE\nINPUT" (or INPUT alone) of
    urltestdata.json, and each host of toascii.json and IdnaTestV2.json in an address."""
    for case in json.loads((URL_TESTS / "urltestdata.json").read_text(encoding="utf-8")):
        if isinstance(case, dict):
            yield f"{case['base']}\n{case['input']}" if case.get("base") else case["input"]
    for name in ["toascii.json", "IdnaTestV2.json"]:
        for case in json.loads((URL_TESTS / name).read_text(encoding="utf-8")):
            if isinstance(case, dict):
                yield f"https://{case['input']}/x"


# The Encoding Standard's encoding names, and a few labels that name none.
ENCODINGS = """UTF-8 IBM866 ISO-8859-2 ISO-8859-3 ISO-8859-4 ISO-8859-5 ISO-8859-6 ISO-8859-7
ISO-8859-8 ISO-8859-8-I ISO-8859-10 ISO-8859-13 ISO-8859-14 ISO-8859-15 ISO-8859-16 KOI8-R
KOI8-U macintosh windows-874 windows-1250 windows-1251 windows-1252 windows-1253 windows-1254
windows-1255 windows-1256 windows-1257 windows-1258 x-mac-cyrillic GBK gb18030 Big5 EUC-JP
ISO-2022-JP Shift_JIS EUC-KR replacement UTF-16BE UTF-16LE x-user-defined""".split()
ODD_LABELS = ["", "bogus", "utf-7", "UTF-32", " utf-8 ", "\tSHIFT_JIS\x0c", "latin1", "sjis",
              "x-bytes-as-code-points", "iso-2022-kr", "hz-gb-2312", "utf8\x00", "unicode"]

TREE_SECTIONS = ("#errors", "#new-errors", "#document-fragment", "#script-off", "#script-on",
                 "#document")

# The element a tokenizer test's initial state stands for, to reach that state in a page.
STATE_WRAPPERS = {
    "RCDATA state": "textarea",
    "RAWTEXT state": "style",
    "Script data state": "script",
    "PLAINTEXT state": "plaintext",
}


class Corpus:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        folder.mkdir(parents=True, exist_ok=True)

    def add(self, data):
        if isinstance(data, str):
            data = data.encode("utf-8", "surrogatepass")
        if len(data) > 1 << 20:  # the runs' -max_len
            raise ValueError("seed longer than 1 MiB")
        path = self.folder / hashlib.sha1(data).hexdigest()
        if not path.exists():
            path.write_bytes(data)
            self.count += 1


def dat_sections(path):
    """The test cases of an html5lib .dat file, each as {section: text}."""
    cases, case, section = [], None, None
    # Bytes, so that a carriage return reaches the input as it stands in the file.
    for line in path.read_bytes().decode("utf-8", "surrogateescape").split("\n"):
        if line == "#data":
            if case is not None:
                cases.append(case)
            case, section = {"#data": []}, "#data"
        elif case is not None and (line in TREE_SECTIONS or line == "#encoding"):
            section = line
            case[section] = []
        elif case is not None:
            case[section].append(line)
    if case is not None:
        cases.append(case)
    return [{k: "\n".join(v).rstrip("\n") if k != "#data" else "\n".join(v) for k, v in c.items()}
            for c in cases]


def tree_page(case):
    """A tree case's input as a page: a fragment's context element first, to reach the same
    insertion mode."""
    if "#document-fragment" not in case:
        return case["#data"]
    return f"<{case['#document-fragment'].split()[-1]}>" + case["#data"]


def tree_inputs(data_dir):
    for path in sorted((data_dir / "tree-construction").glob("*.dat")):
        for case in dat_sections(path):
            yield tree_page(case)
            if "#document-fragment" in case:
                yield case["#data"]


def regression_inputs(folder):
    """The input of each case of our own regressions, by <file>#<case number>."""
    inputs = {}
    for path in sorted(folder.glob("*.dat")):
        for number, case in enumerate(dat_sections(path), 1):
            inputs[f"{path.name}#{number}"] = tree_page(case).encode("utf-8", "surrogateescape")
    if not inputs:
        # A moved or emptied folder must not leave the fuzzers without their regression inputs.
        raise SystemExit(f"make_seeds.py: no regression case in {folder}")
    return inputs


def unescape_double(text):
    return re.sub(r"\\u([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)


def tokenizer_inputs(data_dir):
    for path in sorted((data_dir / "tokenizer").glob("*.test")):
        tests = json.loads(path.read_text(encoding="utf-8")).get("tests", [])
        for test in tests:
            text = test["input"]
            if test.get("doubleEscaped"):
                text = unescape_double(text)
            yield text
            for state in test.get("initialStates", []):
                tag = test.get("lastStartTag") or STATE_WRAPPERS.get(state)
                if state == "CDATA section state":
                    yield "<svg><![CDATA[" + text
                elif tag:
                    yield f"<{tag}>" + text


def encoding_cases(data_dir):
    for path in sorted((data_dir / "encoding").glob("*.dat")):
        for case in dat_sections(path):
            yield case["#data"].encode("utf-8", "surrogateescape"), case.get("#encoding", "")


def utf16(text, big_endian, bom=True):
    data = text.encode("utf-16-be" if big_endian else "utf-16-le", "surrogatepass")
    return ((b"\xfe\xff" if big_endian else b"\xff\xfe") if bom else b"") + data


def hostile_pages():
    """Pages a parser must survive: each reaches a corner of decoding or tree building."""
    link = b"<a href=found.htm>x</a>"
    pages = [
        b"<div>" * 50000 + link,
        b"<b>" * 30000 + link,
        b"<table><tr><td>" * 5000 + link,
        b"<a><b><p>" * 3000 + b"</a>" * 3000 + link,
        b"<font><i><b><a href=f.htm><p>" * 2000,
        b"<svg><math><mi><svg><foreignObject>" * 2000 + link,
        b"<select><option><optgroup>" * 5000 + link,
        # Copies into selectedcontent: nested selects in cells and templates inside options, an
        # open option copied again, open elements a copy takes out of the tree near the cap.
        b"<template><table><tr><td><select><selectedcontent></selectedcontent><option>A" * 300,
        b"<table><tr><td><select><selectedcontent></selectedcontent><option>A" * 300 + link,
        b"<select><selectedcontent></selectedcontent><option>"
        + b"<b>x</b><selectedcontent></selectedcontent>" * 3000,
        b"<div>" * 507 + b"<select><selectedcontent><div><option>" + link + b"</option>" + link,
        b"<select><button><selectedcontent></selectedcontent></button>"
        + b"<option selected><a href=o.htm><b>o</a></b><option><table><tr><td>" * 500,
        b"<font><i><b><a href=f.htm><p><select><selectedcontent></selectedcontent><option>" * 500,
        b"<template>" * 20000 + link,
        b"<ul><li><dl><dd><dt>" * 5000,
        b"<a " + b" ".join(b"a%d=v" % i for i in range(20000)) + b" href=many.htm>",
        b"<img src='" + b"x" * 600000 + b"'>",
        b"<a href=\x00x.htm>\x00</a>\x00<img src=\x00><\x00a href=y>&\x00;<!--\x00-->",
        b"<script>\x00</script><style>\x00</style><textarea>\x00</textarea><plaintext>\x00",
        b"<a href=\x80\xbf\xc0\xaf.htm>\xed\xa0\x80</a>\xf5\x80\xff<img src=\xfe.png>",
        b"<a href=x.htm>\xe3\x81",
        b"<img src=\xf0\x9f\x98",
        b"<a href=\xc3",
        b"<a href=1.htm href=2.htm HREF=3.htm hReF=4.htm src=5.png>",
        b"<img src=a.png src=b.png><body background=1.png background=2.png>",
        b"<table><a href=foster.htm>x<tr><td>y</table>",
        b"<table><tr><img src=foster.png><td><table><a href=t.htm></table></table>",
        b"<table><b><tr><td>aaa</td></tr>bbb</table>ccc<a href=after.htm>",
        b"<table>x<caption><a href=c.htm></caption><colgroup><col><tbody><tr><th>",
        b"&#x110000;&#0;&#xD800;&#xDFFF;&#99999999999999999999;&#x80;&#128;&#x9F;&#xFFFE;",
        b"<a href='&#x110000;&#0;&#xD800;&#128;&#x00000041;.htm'>",
        b"&#xFFFFFFFF;&#4294967296;&#x;&#;&#x0000000000000000000000061;&notin;&notit;&amp",
        b"\xed\xa0\x80\xed\xb0\x80<a href=\xed\xbf\xbf.htm>",
        b"<meta charset=shift_jis><a href=\x82\xa0.htm>\x82",
        b"<meta http-equiv=Content-Type content='text/html; charset=euc-jp'><a href=\x8e\xa1>",
        b"<meta content='text/html; charset=iso-2022-jp' http-equiv=content-type>\x1b$B$\"\x1b(B",
        b"<meta charset=utf-16le><a href=x>",
        b"<meta charset=\"x-user-defined\"><a href=\x80\xff>",
        b"<meta charset=replacement><a href=r.htm>",
        b"<meta charset=gb18030><a href=\x81\x30\x81\x30\x84\x31\xa4\x39>",
        b"<meta charset=big5><img src=\x87\x40\xfe\xfe>",
        b"<meta charset=euc-kr><img src=\xb0\xa1\xc8\xfe>",
        b"<?xml version='1.0' encoding='iso-8859-2'?><a href=\xa1>",
        # Queries a document's encoding writes (its expansions and every kind resolved).
        b"<meta charset=shift_jis><base href='?\x93\xfa'><a href='?q=\x93\xfa&#9731;&yen;'>"
        b"<img srcset='i?\x82\xa0 1x'>",
        b"<meta charset=iso-2022-jp><a href='?\x1b$B$\"\x1b(J\\\x1b(B&#xff61;&#x0e;'>",
        b"<meta charset=gb18030><a href='?\x81\x30\x81\x30\xa2\xe3&#xe5e5;'><body background=?\x80>",
        b"<meta charset=big5><a href='http://h/?\xa4\x40\xf9\xf9&#x2550;&#xca;'>",
        b"<meta charset=euc-kr><a href='?\xa2\xe8\xb0\xa1'><form action='ws://h/?\xb0\xa1'>",
        b"<meta charset=euc-jp><a href='?\x8e\xb1\xa1\xdd&minus;'>",
        b"<meta charset=x-user-defined><a href='?\x80&eacute;'>",
        b"<!-- " + b"x" * 1100 + b" --><meta charset=koi8-r><a href=\xc1>",
        b"<meta charset='", b"<meta", b"<meta charset=", b"<meta http-equiv=\"content-type\" content=\"charset",
        b"\xef\xbb\xbf<a href=bom.htm>",
        b"\xef\xbb\xbf\xef\xbb\xbf<a href=twice.htm>",
        utf16("<a href=le.htm>\u00e9</a>", False),
        utf16("<a href=be.htm>\u00e9</a>", True),
        utf16("<a href=x>\ud800", False) + b"\x00",
        utf16("<img src=y>\udc00\ud83d", True) + b"<",
        b"<frameset><frame src=f1.htm><frame src=f2.htm></frameset>",
        b"<iframe src=if.htm></iframe><link href=l.css><script src=s.js></script>",
        b"<a href=x.cgi><a href=X.CGI?a><a href=#top><a href='  #f'><a href=''><a href>",
        b"<a href=' \t\n http://127.0.0.1/x \r '><a href='\\\\host\\share'><a href=////g>",
        b"<body background=bg.png><body background=bg2.png>",
        b"<!DOCTYPE html><html><head><base href=http://127.0.0.1/b/></head><body><a href=../x>",
        b"<script><!--<script></script>--></script><a href=after-script.htm>",
        b"<noscript><a href=ns.htm></noscript><noembed><a href=ne.htm></noembed>",
        b"<xmp><a href=xmp.htm></xmp><iframe><a href=in-iframe.htm></iframe>",
        b"<![CDATA[<a href=cdata.htm>]]><svg><![CDATA[<a href=svg.htm>]]></svg>",
        b"<math><mtext><a href=m.htm></mtext><annotation-xml encoding=text/html><a href=ax>",
        b"<svg><a xlink:href=xl.htm href=h.htm><image href=i.png></svg>",
        b"<isindex><keygen><image src=img.png><menuitem>",
        b"<a href=a\rb.htm><a href=\"c\r\nd.htm\"><img src='e\nf.png'>",
        b"<" * 10000 + b"a href=lt.htm>",
        b"&" * 10000 + b"<a href=amp.htm>",
        b"</" * 10000,
        b"<!--" * 10000,
        b"<a href=" + b"&amp;" * 100000 + b">",
    ]
    return pages


# Inputs with which the fuzzers found faults, as the cases they reduce to; each must now run
# within the fuzzers' one-second limit without a report. The static path's finds are cases in
# REGRESSION_CASES, but for those whose fault is their size: their whole trees would take
# gigabytes, and run deeper than the tree's depth cap.
SIZED_REGRESSIONS = {
    "static_path": {
        # Each template still open at the end of the input was closed by a recursive call, one
        # stack frame per template: a stack overflow.
        "templates-open-at-end": b"<template>" * 100000,
        # The adoption agency recomputed the depth of each stack entry it put back by walking
        # up to 512 ancestors: seconds for a page of 750 kB.
        "adoption-agency-depths": b"<a>" + b"<div>" * 150000 + b"<a>",
    },
    "encoding": {},
    "absolute_url": {},
    "weburl": {},
    "link_forms": {},
}


# Pages the fuzzers found faults with, kept whole as files: fuzz/regressions/<target>/<name>.
REGRESSION_FILES = pathlib.Path(__file__).resolve().parent / "regressions"


def regression_files(target):
    folder = REGRESSION_FILES / target
    return {path.name: path.read_bytes() for path in sorted(folder.glob("*")) if path.is_file()}


def address_pairs():
    base = "http://a/b/c/d;p?q"
    # RFC 3986 section 5.4's normal and abnormal examples.
    links = """g:h g ./g g/ /g //g ?y g?y #s g#s g?y#s ;x g;x g;x?y#s . ./ .. ../ ../g ../..
../../ ../../g ../../../g ../../../../g /./g /../g g. .g g.. ..g ./../g ./g/. g/./h g/../h
g;x=1/./y g;x=1/../y g?y/./x g?y/../x g#s/./x g#s/../x http:g""".split()
    pairs = [(base, link) for link in links] + [(base, "")]
    bases = [
        "http://127.0.0.1:8080/a/", "https://user:pass@127.0.0.1/x/y", "http://[::1]:0/p/q",
        "http://127.0.0.1:65536/", "file:///C:/dir/f.htm", "mailto:x@127.0.0.1", "page.htm",
        "dir/page.htm", "http:", "http://", "HTTP://A/B", "http:\\\\a\\b\\c", "ftp://a/b/",
        "ws://a", "about:blank", "data:text/html,x", "http://127.0.0.1/" + "a/" * 5000,
        "http://127.0.0.1/%zz%00/%2e%2e/", "http://127.0.0.1/a|b/c", "http://127.0.0.1?q#f",
        "http://127.0.0.1#f", "javascript:void(0)", "h:", "1http://x/", "http://127.0.0.1/\x00/",
    ]
    odd = ["\\\\g", "////g", " \t g \n", "\x00g", "%2e%2e/g", "javascript:alert(1)", "x.cgi",
           "?", "#", "..//..", "/", "\\", "//", "///", "http:", "HTTP://B/c", "./\t.\n./g",
           "a" * 10000, "../" * 3000 + "g", "//[::1]:65536/x", "//user:p@ss@127.0.0.1/",
           "\u00e9/\u3042.htm", "\udc00", "g?\\x#\\y", "\x7f"]
    pairs += [(b, link) for b in bases for link in ["g", "../g", "/g", "//g", "?y", "#s", ""] + odd[:6]]
    pairs += [("http://127.0.0.1/a/b", link) for link in odd]
    return pairs


def link_form_inputs(tree_texts):
    """Style sheets, srcsets and refresh declarations: hand-made, and those of the conformance
    data's pages."""
    inputs = [
        "a.png 1x, b.png 2x", "a,b.png 100w, c.png (x, y) 2x,, d.png 1e1x", " , a 0w, b -0x",
        "x 10w 10h, y 10h", "data:image/png;base64,AAAA 1x",
        "@import 'a.css'; @import url(b.css) screen; p{background:url( c.png )}",
        "a{b:url(\"d\\\"e.png\")} /* url(no) */ f{g:u\\72l(h\\29 i.png)}",
        "a{b:url(x y)} c{d:url(x\"y)} e{f:url(x\\\ny)} g{h:\"open\n} i{j:url(k",
        "-->a<!--{b:1url(c) -url(d) #url(e) +.5e+3%}", "\r\n\f\x00url(z)",
        "5; url=next.html", "0;URL='q p.html' x", ".5, u", "1.5.5 url = \"d.html",
        "0; urn:x", "x; url=a",
    ]
    for text in tree_texts:
        inputs += re.findall(r"<style[^>]*>(.*?)</style>", text, re.I | re.S)
        inputs += re.findall(r"(?:srcset|style|content)\s*=\s*[\"']([^\"']*)", text, re.I)
    return inputs


INDEXES = pathlib.Path(__file__).resolve().parent.parent / "htmldoc" / "encoding" / "indexes"


def read_index(name):
    """The pointers of htmldoc/encoding/indexes/index-NAME.txt, in order."""
    pointers = []
    for line in (INDEXES / f"index-{name}.txt").read_text(encoding="utf-8").split("\n"):
        if line.strip() and not line.startswith("#"):
            pointers.append(int(line.split()[0]))
    return pointers


def pair(pointer, trails, lead_offset, trail_offset, trail_offset_from_0x3f, lead_from_0x1f=None):
    lead, trail = divmod(pointer, trails)
    lead += lead_offset if lead < 0x1F or lead_from_0x1f is None else lead_from_0x1f
    trail += trail_offset if trail < 0x3F else trail_offset_from_0x3f
    return bytes([lead, trail])


def legacy_index_pages():
    """Pages in each legacy multi-byte encoding: slices of every index's byte sequences (its
    pointers with ASCII, errors and cut sequences between), and gb18030's four-byte forms at the
    edges of its ranges."""
    forms = {
        "Shift_JIS": ("jis0208", lambda p: pair(p, 188, 0x81, 0x40, 0x41, 0xC1)),
        "EUC-JP": ("jis0208", lambda p: pair(p, 94, 0xA1, 0xA1, 0xA1)),
        "ISO-2022-JP": ("jis0208", lambda p: b"\x1b$B" + pair(p, 94, 0x21, 0x21, 0x21) + b"\x1b(B"),
        "EUC-KR": ("euc-kr", lambda p: pair(p, 190, 0x81, 0x41, 0x41)),
        "Big5": ("big5", lambda p: pair(p, 157, 0x81, 0x40, 0x62)),
        "gb18030": ("gb18030", lambda p: pair(p, 190, 0x81, 0x40, 0x41)),
    }
    for label, (index, form) in forms.items():
        pointers = read_index(index)
        for start in range(0, len(pointers), 997):
            body = b"<p>"
            for k, pointer in enumerate(pointers[start:start + 40]):
                body += form(pointer) + (b"a" if k % 7 == 0 else b"")
            yield label, body + form(pointers[start])[:1]
    jis0212 = read_index("jis0212")
    for start in range(0, len(jis0212), 997):
        yield "EUC-JP", b"".join(b"\x8f" + pair(p, 94, 0xA1, 0xA1, 0xA1)
                                for p in jis0212[start:start + 40]) + b"\x8f\xa1"
    four = b""
    for pointer in read_index("gb18030-ranges") + [7457, 39419, 39420, 189000, 1237575, 1237576]:
        for p in (pointer, pointer + 1):
            four += bytes([p // 12600 + 0x81, p % 12600 // 1260 + 0x30, p % 1260 // 10 + 0x81,
                           p % 10 + 0x30])
    yield "gb18030", four + b"\x81\x30\x81"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", default=str(pathlib.Path(__file__).resolve().parent.parent
                                              / "tests" / "conformance" / "html5lib-tests"))
    parser.add_argument("out")
    args = parser.parse_args()
    data_dir = pathlib.Path(args.data)
    have_data = (data_dir / "tree-construction").is_dir()
    if not have_data:
        print(f"make_seeds.py: no html5lib data in {data_dir}: seeds of the hand-made cases only",
              file=sys.stderr)
    out = pathlib.Path(args.out)
    static_path = Corpus(out / "seeds" / "static_path")
    encoding = Corpus(out / "seeds" / "encoding")
    absolute_url = Corpus(out / "seeds" / "absolute_url")
    weburl = Corpus(out / "seeds" / "weburl")
    link_forms = Corpus(out / "seeds" / "link_forms")
    regression_cases = regression_inputs(REGRESSION_CASES)
    regressions = {target: dict(inputs) for target, inputs in SIZED_REGRESSIONS.items()}
    regressions["static_path"].update(regression_cases)
    for target, inputs in regressions.items():
        inputs.update(regression_files(target))
    for target, inputs in regressions.items():
        folder = out / "regressions" / target
        folder.mkdir(parents=True)
        for name, data in inputs.items():
            (folder / name).write_bytes(data)

    tree_texts = list(tree_inputs(data_dir)) if have_data else []
    for text in tree_texts:
        static_path.add(text)
    # Mutations of the small finds reach near the faults they found.
    for data in list(regression_cases.values()) + list(regression_files("static_path").values()):
        static_path.add(data)
    for text in tokenizer_inputs(data_dir) if have_data else []:
        static_path.add(text)
    for page in hostile_pages():
        static_path.add(page)
        encoding.add(b"text/html\n\n" + page)

    for body, label in encoding_cases(data_dir) if have_data else []:
        static_path.add(body)
        for content_type in ["text/html", f"text/html; charset={label}", "text/plain"]:
            encoding.add(f"{content_type}\n{label}\n".encode() + body)

    bodies = [b"", b"<a href=x>", b"\x80\x81\x8d\x8e\x8f\x90\x9d\x9f\xa0\xff",
              b"\x82\xa0\x81\x40\xfc\xfc\x81", b"\x8e\xa1\x8f\xa1\xa1\xa4\xa2\x8e",
              b"\x1b$B$\"\x1b(B\x1b(J\\\x1b(I!\x1b$@\x1b", b"\x81\x30\x81\x30\x84\x31\xa4\x39\xfe\x39\xfe\x39\x81",
              b"\x87\x40\xa4\x40\xfe\xfe\x88\x62\x88\x64\xa1", b"\xb0\xa1\xc8\xfe\xff\xc9",
              b"\x3c\x00\x00\xd8\x00\xdc\x41", b"\xd8\x00\xdc\x00\xdc\x00\xd8",
              b"\xef\xbb\xbf\xc3\xa9\xed\xa0\x80\xf4\x90\x80\x80\xc0\x80\xe3\x81",
              b"\xff\xfe<\x00a\x00", b"\xfe\xff\x00<\x00a", b"\x00" * 8]
    for label in ENCODINGS + ODD_LABELS:
        for body in bodies:
            encoding.add(f"text/html\n{label}\n".encode("utf-8", "surrogatepass") + body)
        encoding.add(f"text/html; charset={label}\n\n".encode() + bodies[2])
        encoding.add(b"text/html\n\n<meta charset=\"" + label.encode() + b"\">" + bodies[3])
    for label, body in legacy_index_pages():
        encoding.add(f"text/html\n{label}\n".encode() + body)
        encoding.add(f"text/html; charset={label}\n\n<meta charset={label}>".encode() + body)
    for content_type in ["text/html;charset=\"shift_jis\"", "text/html; charset=bogus",
                         "TEXT/HTML; CHARSET=UTF-16", "text/plain; charset=euc-jp",
                         "application/xhtml+xml; charset=big5", "text/html;;charset=gbk", "",
                         "text/html; charset=\"", "text/html; charset=utf-8; charset=big5",
                         "text/html; charset=\"a\\\"b\"", "text/html ; charset = koi8-r",
                         "/html; charset=koi8-r", "text/html;charset=", "text/\u00e9; charset=gbk"]:
        encoding.add(f"{content_type}\nutf-8\n".encode() + bodies[3])

    for page, link in address_pairs():
        absolute_url.add(f"{page}\n{link}")
        weburl.add(f"{page}\n{link}")
    for base, link in [("http://h/", "http://[::ffff:1.2.3.4]:8080/p?q#f"),
                       ("file:///C:/a/b", "../../..\\x"), ("http://h/", "//0x7f.1/%2e%2E/"),
                       ("x:/a", "x://u:p@H%20/p?q'"), ("mailto:a", "#f"),
                       ("http://h/", "http://B\u00fccher\u3002example/"),
                       ("http://h/", "http://a.b\u200d/"), ("http://h/", "  \t/a b\n")]:
        weburl.add(f"{base}\n{link}")
    for text in url_test_inputs():
        weburl.add(text)
    # Queries beyond ASCII, which a document's encoding writes (the fuzzer picks it by length).
    for link in ["?q=\u65e5\u672c", "x?\u00a5\u203e\u2212\uff71#\u65e5", "?\x0e\x0f\x1bx\uff61",
                 "?\u2603\ufffd\u20ac\u0080", "?\uac00\uac02\u327e\u0e44", "?\u4e00\u2550\u00ca",
                 "?\ue5e5\U00010000\uffff", "?\uf780\u00e9\u0142", "ws://h/?\u65e5",
                 "file:///C:/a?\u65e5", "x://h/?\u65e5", "?a'b\"<>\u65e5"]:
        for pad in range(14):
            weburl.add(f"http://h/p?x\n{link}" + "#" * (pad > 0) + "p" * max(pad - 1, 0))
    # The addresses of the conformance data, against a page address.
    values = set()
    for text in tree_texts:
        values.update(re.findall(r"(?:href|src|background)\s*=\s*[\"']?([^\"'> ]*)", text, re.I))
    for value in sorted(values):
        absolute_url.add(f"http://127.0.0.1/a/b.htm\n{value}")

    for text in link_form_inputs(tree_texts):
        link_forms.add(text)

    print(f"make_seeds.py: {static_path.count} static_path, {encoding.count} encoding, "
          f"{absolute_url.count} absolute_url, {weburl.count} weburl, "
          f"{link_forms.count} link_forms seeds in {out}")


if __name__ == "__main__":
    main()
