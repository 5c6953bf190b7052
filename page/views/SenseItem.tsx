import type { Sense, SubSense } from '../data/entry';

// Senses, examples and sub-senses are the most numerous elements of an entry: plain list
// elements with one shared class each (the look of the kit's list item and list item text, see
// index.css), not a styled component apiece.
function Examples({ examples }: { examples: Sense['examples'] }) {
  return (
    <ul className="entry-list">
      {examples?.map((example, i) => (
        <li key={i} className="entry-example">
          {example}
        </li>
      ))}
    </ul>
  );
}

function SubSenseItem({ sub }: { sub: SubSense }) {
  const label = sub.type !== undefined ? `[${sub.type}]` : '';
  return (
    <li className="entry-example entry-subsense">
      <div className="entry-subsense-label">
        <b>{`${label} ${sub.explain}`}</b>
      </div>
      <Examples examples={sub.examples} />
    </li>
  );
}

/** One sense: its definition, then its examples and its sub-senses in the grey secondary text. */
export function SenseItem({ sense }: { sense: Sense }) {
  return (
    <li className="entry-item">
      <div className="entry-text entry-text-two-lines">
        <span className="entry-primary">
          {sense.type !== undefined && <b>{`[${sense.type}] `}</b>}
          {sense.explain}
        </span>
        <div className="entry-secondary">
          <Examples examples={sense.examples} />
          <ul className="entry-list">
            {sense.subcontent?.map((sub, i) => (
              <SubSenseItem key={i} sub={sub} />
            ))}
          </ul>
        </div>
      </div>
    </li>
  );
}
