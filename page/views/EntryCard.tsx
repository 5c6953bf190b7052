import CardContent from '@mui/material/CardContent';
import CardHeader from '@mui/material/CardHeader';
import Chip from '@mui/material/Chip';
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
        <Chip
          key={i}
          size="small"
          variant="outlined"
          color={color}
          label={word}
          className="entry-chip"
          onClick={() => onPick(word)}
        />
      ))}
    </CardContent>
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
