// Entry documents are untrusted JSON. They are brought into the types of entry.ts once, here, so
// the views can trust every value they receive. Presence is decided on the stored value by
// isPresent; a present value is then read as the type its key holds: text from a string, number
// or boolean (anything else gives the empty text), a list from a list (anything else gives an
// empty list). So a malformed value never breaks the rendering of a whole look-up.
import {
  isPresent,
  type Block,
  type Entry,
  type Header,
  type Sense,
  type SenseGroup,
  type SubSense,
} from './entry';

type Fields = Record<string, unknown>;

function isFields(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function text(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return '';
}

function list<T>(value: unknown, read: (element: unknown) => T): T[] {
  return Array.isArray(value) ? value.map(read) : [];
}

// An absent value is read as undefined, whatever was stored.
function optional<T>(value: unknown, read: (value: unknown) => T): T | undefined {
  return isPresent(value) ? read(value) : undefined;
}

const texts = (value: unknown) => list(value, text);

function readSubSense(value: unknown): SubSense {
  const fields = isFields(value) ? value : {};
  return {
    type: optional(fields.type, text),
    explain: text(fields.explain),
    examples: optional(fields.examples, texts),
  };
}

function readSense(value: unknown): Sense {
  const fields = isFields(value) ? value : {};
  return {
    ...readSubSense(fields),
    subcontent: optional(fields.subcontent, (subs) => list(subs, readSubSense)),
  };
}

function readHeader(fields: Fields): Header {
  const strokes = fields.strokes;
  return {
    character: text(fields.character),
    pronunciation: text(fields.pronunciation),
    radical: optional(fields.radical, text),
    strokes: optional(strokes, () => (typeof strokes === 'number' ? strokes : text(strokes))),
    struct: optional(fields.struct, text),
    variant: optional(fields.variant, text),
  };
}

// A block lacking its header or its content shows the part it has.
function readBlock(value: unknown): Block {
  const fields = isFields(value) ? value : {};
  return {
    header: isFields(fields.header) ? readHeader(fields.header) : undefined,
    content: Array.isArray(fields.content)
      ? fields.content.map((group): SenseGroup => list(group, readSense))
      : undefined,
  };
}

/** The entry of a row: its parsed document with `character` set from the row. */
export function readEntry(character: string, document: unknown): Entry {
  if (!isFields(document)) throw new Error(`the entry document of ${character} is not an object`);
  return {
    character,
    blocks: optional(document.blocks, (blocks) => list(blocks, readBlock)),
    prefix: optional(document.prefix, texts),
    related: optional(document.related, texts),
    link: optional(document.link, text),
  };
}
