#!/usr/bin/env python3
"""Writes a large, realistic HTML page for the parser benchmarks.

The page is the same for the same seed and size: a portal-like document with navigation lists,
articles, tables, forms, inline scripts and styles, comments, character references, text in
several scripts (UTF-8) and the mistakes real pages carry (unclosed <p> and <li>, misnested
<b><i></b></i>, stray </div>). About one element in four is an anchor, with every kind of address
a link lister meets: relative, absolute, protocol-relative, fragments, ".cgi" addresses and repeats.

    generate_large_page.py OUTPUT [--size BYTES] [--seed N]
"""

import argparse
import random
import sys

WORDS = (
    "the of and to in is for on that with as by at from this be are or an it not was which "
    "news market weather sports city report world page update system network article section "
    "travel health science music local video review summary archive contact policy service"
).split()

FOREIGN = [
    "日本語のテキスト", "東京都の天気予報", "最新ニュース", "ελληνικά κείμενα", "Русский текст",
    "العربية الفصحى", "中文新闻网", "한국어 문장", "Ünïcödé façade", "naïve café", "😀 emoji 🎉",
    "עברית", "हिन्दी समाचार", "ไทย ข่าว",
]

ENTITIES = ["&amp;", "&lt;", "&gt;", "&quot;", "&copy;", "&nbsp;", "&eacute;", "&#169;", "&#x4e2d;",
            "&mdash;", "&hellip;", "&raquo;", "&amp", "&not", "&#8364;"]

HOSTS = ["www.example.com", "news.example.org", "cdn.example.net", "img.example.jp",
         "static.example.co.uk", "shop.example.de"]


class Page:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.parts = []
        self.size = 0
        self.links = []  # earlier addresses, for repeats

    def emit(self, text):
        self.parts.append(text)
        self.size += len(text.encode("utf-8"))

    def words(self, low, high):
        rng = self.rng
        out = []
        for _ in range(rng.randint(low, high)):
            r = rng.random()
            if r < 0.035:
                out.append(rng.choice(FOREIGN))
            elif r < 0.07:
                out.append(rng.choice(ENTITIES))
            else:
                out.append(rng.choice(WORDS))
        return " ".join(out)

    def address(self):
        rng = self.rng
        r = rng.random()
        if r < 0.15 and self.links:
            return rng.choice(self.links)
        n = rng.randint(1, 99999)
        if r < 0.40:
            a = rng.choice(["p%d.html" % n, "../d%d/x.htm" % (n % 50), "./item/%d" % n,
                            "/s/%d/%d.html" % (n % 40, n), "photo%d.jpg" % n])
        elif r < 0.60:
            a = "https://%s/%s/%d" % (rng.choice(HOSTS), rng.choice(WORDS), n)
            if rng.random() < 0.1:
                a += "?id=%d&amp;ref=top" % n
        elif r < 0.70:
            a = "//%s/assets/%d.js" % (rng.choice(HOSTS), n)
        elif r < 0.82:
            a = "#sec%d" % (n % 300)
        elif r < 0.90:
            a = "/cgi-bin/q.cgi?w=%s&amp;p=%d" % (rng.choice(WORDS), n % 20)
        elif r < 0.95:
            a = "mailto:user%d@example.com" % n
        else:
            a = "http://%s/%s/%d/" % (rng.choice(HOSTS), rng.choice(WORDS), n)
        if len(self.links) < 5000:
            self.links.append(a)
        return a

    def anchor(self, text=None):
        rng = self.rng
        attrs = ' href="%s"' % self.address()
        if rng.random() < 0.15:
            attrs += ' class="%s"' % rng.choice(["nav", "ext", "more", "headline", "tag"])
        if rng.random() < 0.05:
            attrs += ' target="_blank" rel="noopener"'
        if rng.random() < 0.05:
            attrs += " title='%s'" % rng.choice(WORDS)
        return "<a%s>%s</a>" % (attrs, text if text is not None else self.words(1, 2))

    def image(self):
        rng = self.rng
        n = rng.randint(1, 99999)
        src = rng.choice(["/img/%d.png" % n, "https://%s/p/%d.jpg" % (rng.choice(HOSTS), n),
                          "//%s/t/%d.gif" % (rng.choice(HOSTS), n), "thumb%d.webp" % n])
        return '<img src="%s" alt="%s" width=%d height=%d>' % (src, self.words(1, 3),
                                                               rng.randint(16, 640),
                                                               rng.randint(16, 480))

    def inline(self):
        """A paragraph's content: text with formatting, links and now and then a mistake."""
        rng = self.rng
        out = []
        for _ in range(rng.randint(3, 9)):
            r = rng.random()
            if r < 0.15:
                out.append(self.words(1, 2))
            elif r < 0.55:
                out.append(self.anchor())
            elif r < 0.62:
                out.append("<b>%s</b>" % self.words(1, 2))
            elif r < 0.68:
                out.append("<em>%s</em>" % self.words(1, 2))
            elif r < 0.80:
                out.append("<span class=s%d>%s</span>" % (rng.randint(1, 9), self.words(1, 2)))
            elif r < 0.84:
                out.append(self.image())
            elif r < 0.87:
                out.append("<br>")
            elif r < 0.90:
                # Misnested formatting, repaired by the adoption agency.
                out.append("<b>%s<i>%s</b>%s</i>" % (self.words(1, 2), self.words(1, 2),
                                                      self.words(1, 2)))
            elif r < 0.93:
                out.append("<code>%s</code>" % self.words(1, 2))
            elif r < 0.96:
                out.append("<small>%s</small>" % self.anchor())
            else:
                out.append("<strong>%s</strong>" % self.anchor())
        return " ".join(out)

    def nav(self):
        rng = self.rng
        self.emit('<ul class="nav">\n')
        for _ in range(rng.randint(6, 20)):
            close = "</li>" if rng.random() < 0.7 else ""  # unclosed <li> as many pages have
            self.emit("  <li>%s%s\n" % (self.anchor(), close))
        self.emit("</ul>\n")

    def article(self):
        rng = self.rng
        n = rng.randint(1, 99999)
        self.emit('<div class="article" id="a%d">\n<h2>%s</h2>\n' % (n, self.anchor()))
        for _ in range(rng.randint(2, 6)):
            if rng.random() < 0.25:
                self.emit("<p>%s\n" % self.inline())  # unclosed <p>
            else:
                self.emit("<p>%s</p>\n" % self.inline())
        if rng.random() < 0.3:
            self.emit("<blockquote>%s</blockquote>\n" % self.inline())
        if rng.random() < 0.4:
            self.emit('<div class="tags">%s</div>\n' % " ".join(
                self.anchor(rng.choice(WORDS)) for _ in range(rng.randint(2, 6))))
        self.emit("</div>\n")
        if rng.random() < 0.08:
            self.emit("</div>\n")  # stray end tag

    def table(self):
        rng = self.rng
        cols = rng.randint(3, 6)
        self.emit('<table class="data" border=0 cellpadding=2>\n<thead><tr>')
        for c in range(cols):
            self.emit("<th>%s</th>" % rng.choice(WORDS))
        self.emit("</tr></thead>\n<tbody>\n")
        for _ in range(rng.randint(3, 12)):
            self.emit("<tr>")
            for c in range(cols):
                r = rng.random()
                if r < 0.4:
                    cell = self.anchor()
                elif r < 0.45:
                    cell = self.image()
                elif r < 0.5:
                    cell = "<b>%d</b>" % rng.randint(1, 999)
                elif r < 0.6:
                    cell = "%d" % rng.randint(1, 999)
                elif r < 0.7:
                    cell = "<span class=n>%d.%d</span><br>" % (rng.randint(1, 99), rng.randint(0, 9))
                else:
                    cell = self.words(1, 1)
                close = "</td>" if rng.random() < 0.8 else ""
                self.emit("<td>%s%s" % (cell, close))
            self.emit("</tr>\n")
        self.emit("</tbody>\n</table>\n")

    def form(self):
        rng = self.rng
        action = rng.choice(["/search.cgi", "/cgi-bin/post.cgi", "/login", "https://%s/q" %
                             rng.choice(HOSTS)])
        self.emit('<form action="%s" method="%s">\n' % (action, rng.choice(["get", "post"])))
        self.emit('<label for="q%d">%s</label> <input type="text" name="q" id="q%d" value="%s">\n'
                  % (rng.randint(1, 999), self.words(1, 2), rng.randint(1, 999), rng.choice(WORDS)))
        self.emit('<select name="s">')
        for i in range(rng.randint(3, 10)):
            self.emit('<option value="%d">%s' % (i, self.words(1, 2)))  # options left open
        self.emit("</select>\n")
        if rng.random() < 0.5:
            self.emit('<textarea name="t" rows=3 cols=40>%s &lt;b&gt; </textarea>\n'
                      % self.words(2, 8))
        self.emit('<input type="checkbox" name="c" checked> <input type=hidden name=h value=%d>\n'
                  '<button type="submit">%s</button>\n</form>\n' % (rng.randint(1, 99999),
                                                                     self.words(1, 2)))

    def script(self):
        rng = self.rng
        n = rng.randint(1, 9999)
        self.emit("<script>\nvar v%d = '<div class=\"x\">' + (a%d < b && c > d) + '</di' + 'v>';\n"
                  "document.write('<a href=\"/w%d\">' + v%d + '<\\/a>');\n"
                  "<!-- if (x < 1) { y(); } -->\n</script>\n" % (n, n, n, n))
        if rng.random() < 0.3:
            self.emit('<script src="//%s/js/%d.js" async></script>\n' % (rng.choice(HOSTS), n))

    def style(self):
        n = self.rng.randint(1, 9999)
        self.emit("<style>\n.c%d > a { color: #%06x; } .c%d p:before { content: \"<p>\"; }\n"
                  "</style>\n" % (n, n * 997 % 0xFFFFFF, n))

    def comment(self):
        self.emit("<!-- %s -- block %d <div> -->\n" % (self.words(2, 6), self.rng.randint(1, 999)))

    def list_block(self):
        rng = self.rng
        tag = rng.choice(["ul", "ol"])
        self.emit("<%s>\n" % tag)
        for _ in range(rng.randint(4, 12)):
            self.emit("<li>%s\n" % self.inline())  # unclosed <li>
        self.emit("</%s>\n" % tag)
        if rng.random() < 0.3:
            self.emit("<dl><dt>%s<dd>%s<dt>%s<dd>%s</dl>\n" % (
                self.words(1, 2), self.anchor(), self.words(1, 2), self.words(2, 5)))

    def cards(self):
        """A grid of teasers: wrappers within wrappers, as on portal front pages."""
        rng = self.rng
        self.emit('<ul class="cards">\n')
        for _ in range(rng.randint(4, 16)):
            media = self.image() if rng.random() < 0.4 else "<i class=ic></i>"
            self.emit("<li class=c><div class=w><div class=m>%s</div><div class=b><span class=t>"
                      "%s</span><span class=d>%d</span><i class=s></i></div></div></li>\n" % (
                          self.anchor(media), self.anchor(rng.choice(WORDS)), rng.randint(1, 28)))
        self.emit("</ul>\n")

    def head(self):
        self.emit('<!DOCTYPE html>\n<html lang="ja">\n<head>\n<meta charset="utf-8">\n'
                  '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
                  "<title>大きなページ &amp; benchmark portal</title>\n"
                  '<link rel="stylesheet" href="/css/site.css">\n'
                  '<link rel="icon" href="//static.example.co.uk/favicon.ico">\n'
                  '<base target="_self">\n')
        self.style()
        self.script()
        self.emit("</head>\n<body bgcolor=\"#ffffff\" background=\"/img/bg.png\">\n"
                  '<div id="page">\n<div id="header">%s %s</div>\n' % (self.image(),
                                                                        self.anchor("Home")))

    def body_block(self):
        rng = self.rng
        r = rng.random()
        if r < 0.24:
            self.nav()
        elif r < 0.39:
            self.article()
        elif r < 0.61:
            self.table()
        elif r < 0.65:
            self.form()
        elif r < 0.85:
            self.cards()
        elif r < 0.88:
            self.script()
        elif r < 0.90:
            self.style()
        elif r < 0.92:
            self.comment()
        elif r < 0.98:
            self.list_block()
        else:
            self.emit('<iframe src="/frames/%d.html" width=300 height=200></iframe>\n'
                      % rng.randint(1, 999))

    def build(self, target_bytes):
        self.head()
        while self.size < target_bytes - 200:
            self.body_block()
        self.emit('<div id="footer">&copy; 2026 %s</div>\n</div>\n</body>\n</html>\n'
                  % self.anchor("Example"))
        return "".join(self.parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--size", type=int, default=18_000_000, help="bytes (default 18,000,000)")
    parser.add_argument("--seed", type=int, default=20261222)
    args = parser.parse_args()
    text = Page(args.seed).build(args.size)
    data = text.encode("utf-8")
    with open(args.output, "wb") as out:
        out.write(data)
    print("%s: %d bytes, about %d start tags, %d anchors" % (
        args.output, len(data), text.count("<") - text.count("</") - text.count("<!"),
        text.count("<a ")), file=sys.stderr)


if __name__ == "__main__":
    main()
