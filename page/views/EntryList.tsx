import Card from '@mui/material/Card';
import Stack from '@mui/material/Stack';
import { startTransition, useEffect, useMemo, useState } from 'react';
import type { Entry } from '../data/entry';
import { EntryCard } from './EntryCard';
import { firstScreen } from './firstScreen';
import { NotFoundCard } from './NotFoundCard';

function resultKey(entries: readonly Entry[]): string {
  return entries.map((entry) => entry.character).join('\n');
}

/**
 * The whole of `entries` once the first screen of them has been painted: a long result shows its
 * top at once and grows below it right after, in a render that yields to the user's keys.
 */
function useRestAfterPaint(entries: readonly Entry[], first: readonly Entry[]): readonly Entry[] {
  const [whole, setWhole] = useState<readonly Entry[] | null>(null);
  // A new result lets go of the previous one at once, not at the next long result.
  if (whole !== null && whole !== entries) setWhole(null);
  useEffect(() => {
    if (first === entries) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => startTransition(() => setWhole(entries)));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [entries, first]);
  return whole === entries ? entries : first;
}

/** A whole look-up result: every entry inside one raised card, or the not-found card. */
export function EntryList({ entries }: { entries: readonly Entry[] }) {
  const first = useMemo(() => firstScreen(entries), [entries]);
  const shown = useRestAfterPaint(entries, first);
  if (entries.length === 0) return <NotFoundCard />;
  return (
    <Stack spacing={2}>
      {/* A new result is a new card, so that its shadow again follows its text. */}
      <Card elevation={8} className="shadow-after-content" key={resultKey(entries)}>
        {shown.map((entry, i) => (
          <EntryCard key={i} entry={entry} />
        ))}
      </Card>
    </Stack>
  );
}
