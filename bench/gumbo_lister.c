/* A link lister on gumbo, a peer of listlinks in bench/compare-peers: the page from the file
 * argument or standard input, its links on standard output by the rules of the lxml lister in
 * compare_peers.py (frame and iframe src, body background, link href, script src, a href, img
 * src, in document order; values starting with '#' or holding ".cgi" in any case are dropped;
 * each value is split at its line breaks; first occurrences only). Exits 0 when links were
 * found, 1 when none, 2 when the page cannot be read.
 *
 *     gumbo_lister [FILE]
 *
 * Kept lean, as a fair peer: one read, one parse, one walk without recursion, one write; the
 * tree is never freed (the process ends). */
#include <gumbo.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  const char* data;
  size_t size;
} Text;

/* The kept lines, by FNV-1a hash, open addressing; capacity a power of two. */
typedef struct {
  Text* slots;
  size_t capacity;
  size_t count;
} LineSet;

typedef struct {
  char* data;
  size_t size;
  size_t capacity;
} Buffer;

static void* Checked(void* p) {
  if (p == NULL) {
    fputs("gumbo_lister: out of memory\n", stderr);
    exit(2);
  }
  return p;
}

static void* Allocate(void* old, size_t size) { return Checked(realloc(old, size)); }

static uint64_t Hash(Text line) {
  uint64_t h = 14695981039346656037ULL;
  for (size_t i = 0; i < line.size; ++i) h = (h ^ (unsigned char)line.data[i]) * 1099511628211ULL;
  return h;
}

/* Adds the line unless an equal one is kept: whether it was added. */
static int AddLine(LineSet* set, Text line) {
  if (2 * (set->count + 1) > set->capacity) {
    LineSet larger = {Checked(calloc(set->capacity * 2, sizeof(Text))), set->capacity * 2,
                      set->count};
    for (size_t i = 0; i < set->capacity; ++i) {
      if (set->slots[i].data == NULL) continue;
      size_t j = Hash(set->slots[i]) & (larger.capacity - 1);
      while (larger.slots[j].data != NULL) j = (j + 1) & (larger.capacity - 1);
      larger.slots[j] = set->slots[i];
    }
    free(set->slots);
    *set = larger;
  }
  size_t j = Hash(line) & (set->capacity - 1);
  for (; set->slots[j].data != NULL; j = (j + 1) & (set->capacity - 1)) {
    if (set->slots[j].size == line.size && memcmp(set->slots[j].data, line.data, line.size) == 0) {
      return 0;
    }
  }
  set->slots[j] = line;
  ++set->count;
  return 1;
}

static void Append(Buffer* out, Text line) {
  if (out->size + line.size + 1 > out->capacity) {
    while (out->size + line.size + 1 > out->capacity) out->capacity *= 2;
    out->data = Allocate(out->data, out->capacity);
  }
  memcpy(out->data + out->size, line.data, line.size);
  out->size += line.size;
  out->data[out->size++] = '\n';
}

static int HoldsCgi(const char* value) {
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '.' && (p[1] | 0x20) == 'c' && (p[2] | 0x20) == 'g' && (p[3] | 0x20) == 'i') {
      return 1;
    }
  }
  return 0;
}

/* The attribute an HTML element's links are in, or NULL. */
static const char* LinkAttribute(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_IMG:
      return "src";
    case GUMBO_TAG_BODY:
      return "background";
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_A:
      return "href";
    default:
      return NULL;
  }
}

/* Each part of the value that ends at a line break (CR LF, CR or LF), and the part after the
 * last break when it is not empty, as str.splitlines gives them for those breaks. */
static void ListValue(const char* value, LineSet* seen, Buffer* out) {
  const char* start = value;
  for (const char* p = value;; ++p) {
    if (*p == '\r' || *p == '\n' || (*p == '\0' && p != start)) {
      Text line = {start, (size_t)(p - start)};
      if (AddLine(seen, line)) Append(out, line);
      if (*p == '\0') return;
      if (p[0] == '\r' && p[1] == '\n') ++p;
      start = p + 1;
    } else if (*p == '\0') {
      return;
    }
  }
}

static int ReadAll(FILE* file, Buffer* page) {
  page->capacity = 1 << 20;
  page->data = Allocate(NULL, page->capacity);
  for (;;) {
    page->size += fread(page->data + page->size, 1, page->capacity - page->size, file);
    if (page->size < page->capacity) return !ferror(file);
    page->capacity *= 2;
    page->data = Allocate(page->data, page->capacity);
  }
}

int main(int argc, char** argv) {
  FILE* file = argc > 1 ? fopen(argv[1], "rb") : stdin;
  Buffer page = {NULL, 0, 0};
  if (file == NULL || !ReadAll(file, &page)) {
    perror(argc > 1 ? argv[1] : "stdin");
    return 2;
  }
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data, page.size);

  LineSet seen = {Checked(calloc(64, sizeof(Text))), 64, 0};
  Buffer out = {Allocate(NULL, 4096), 0, 4096};
  /* Document order without a stack: down to the first child, else to the next sibling of the
   * nearest ancestor that has one. Template contents are left out, as listlinks leaves them. */
  const GumboNode* node = output->document;
  while (node != NULL) {
    const GumboVector* children = NULL;
    if (node->type == GUMBO_NODE_DOCUMENT) {
      children = &node->v.document.children;
    } else if (node->type == GUMBO_NODE_ELEMENT) {
      children = &node->v.element.children;
      const char* name = node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML
                             ? LinkAttribute(node->v.element.tag)
                             : NULL;
      const GumboAttribute* attribute =
          name ? gumbo_get_attribute(&node->v.element.attributes, name) : NULL;
      const char* value = attribute ? attribute->value : NULL;
      if (value != NULL && value[0] != '\0' && value[0] != '#' && !HoldsCgi(value)) {
        ListValue(value, &seen, &out);
      }
    }
    if (children != NULL && children->length > 0) {
      node = children->data[0];
      continue;
    }
    while (node != NULL) {
      const GumboNode* parent = node->parent;
      if (parent == NULL) {
        node = NULL;
      } else {
        const GumboVector* siblings = parent->type == GUMBO_NODE_DOCUMENT
                                          ? &parent->v.document.children
                                          : &parent->v.element.children;
        if (node->index_within_parent + 1 < siblings->length) {
          node = siblings->data[node->index_within_parent + 1];
          break;
        }
        node = parent;
      }
    }
  }
  fwrite(out.data, 1, out.size, stdout);
  return seen.count > 0 ? 0 : 1;
}
