import Card from '@mui/material/Card';
import Stack from '@mui/material/Stack';
import type { Entry } from '../data/entry';
import { EntryCard } from './EntryCard';
import { NotFoundCard } from './NotFoundCard';

function resultKey(entries: readonly Entry[]): string {
  return entries.map((entry) => entry.character).join('\n');
}

/** A whole look-up result: every entry inside one raised card, or the not-found card. */
export function EntryList({ entries }: { entries: readonly Entry[] }) {
  if (entries.length === 0) return <NotFoundCard />;
  return (
    <Stack spacing={2}>
      {/* A new result is a new card, so that its shadow again follows its text. */}
      <Card elevation={8} className="shadow-after-content" key={resultKey(entries)}>
        {entries.map((entry, i) => (
          <EntryCard key={i} entry={entry} />
        ))}
      </Card>
    </Stack>
  );
}
