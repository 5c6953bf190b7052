import Card from '@mui/material/Card';
import Stack from '@mui/material/Stack';
import type { Entry } from '../data/entry';
import { EntryCard } from './EntryCard';
import { NotFoundCard } from './NotFoundCard';

/** A whole look-up result: every entry inside one raised card, or the not-found card. */
export function EntryList({ entries }: { entries: readonly Entry[] }) {
  if (entries.length === 0) return <NotFoundCard />;
  return (
    <Stack spacing={2}>
      <Card elevation={8}>
        {entries.map((entry, i) => (
          <EntryCard key={i} entry={entry} />
        ))}
      </Card>
    </Stack>
  );
}
