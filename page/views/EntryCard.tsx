import CardContent from '@mui/material/CardContent';
import CardHeader from '@mui/material/CardHeader';
import Chip from '@mui/material/Chip';
import type { KeyboardEvent } from 'react';
import type { Entry } from '../data/entry';
import { EntryBlock } from './EntryBlock';
import { lookupFromEntry } from '../app/lookupFromEntry';
import { useSearchBus } from '../app/searchBus';

interface ChipRowProps {
  label: string;
  color: 'info' | 'secondary';
  words: readonly string[];
  onPick: (word: string) => void;
}

function ChipRow({ label, color, words, onPick }: ChipRowProps) {
  return (
    <CardContent>
      <Chip size="small" color={color} label={label} />
      {words.map((word, i) => (
        <WordChip key={i} word={word} color={color} onPick={onPick} />
      ))}
    </CardContent>
  );
}

/**
 * One word of a chip row, looked up on a click, Enter or Space like the kit's clickable chip,
 * whose small outlined look it has (index.css). Plain elements with shared classes: a row holds
 * up to a hundred words and a result several rows, and the kit's chip costs a styled root and a
 * button base with its ripple apiece, which made the chips most of a look-up's render.
 */
function WordChip({
  word,
  color,
  onPick,
}: Omit<ChipRowProps, 'label' | 'words'> & { word: string }) {
  const own = (event: KeyboardEvent<HTMLDivElement>) => event.target === event.currentTarget;
  return (
    <div
      role="button"
      tabIndex={0}
      className={`entry-chip entry-chip-${color}`}
      onClick={() => onPick(word)}
      onKeyDown={(event) => {
        if (!own(event)) return;
        // Space waits for its key-up, as a button's does; neither key scrolls the page.
        if (event.key === ' ') event.preventDefault();
        if (event.key !== 'Enter') return;
        event.preventDefault();
        onPick(word);
      }}
      onKeyUp={(event) => {
        if (!own(event)) return;
        if (event.key === ' ' && !event.defaultPrevented) onPick(word);
        if (event.key === 'Escape') event.currentTarget.blur();
      }}
    >
      <span className="entry-chip-label">{word}</span>
    </div>
  );
}

/**
 * The sections of one entry: its readings, then its compound, related-word and cross-reference
 * chips. It draws no card of its own; the caller supplies the surrounding card or panel.
 */
export function EntryCard({ entry }: { entry: Entry }) {
  const bus = useSearchBus();
  const pick = (word: string) => lookupFromEntry(word, entry.character, bus);
  const { blocks, prefix, related, link } = entry;
  return (
    <>
      {!blocks && <CardHeader avatar={<h1>{entry.character}</h1>} />}
      {blocks?.map((block, i) => (
        <EntryBlock key={i} block={block} />
      ))}
      {prefix && <ChipRow label="词头" color="info" words={prefix} onPick={pick} />}
      {related && <ChipRow label="相关词" color="secondary" words={related} onPick={pick} />}
      {link !== undefined && (
        <CardContent>
          {'见 `'}
          <Chip
            size="small"
            variant="outlined"
            color="success"
            label={link}
            onClick={() => pick(link)}
          />
          {'`'}
        </CardContent>
      )}
    </>
  );
}
