import Card from '@mui/material/Card';
import Stack from '@mui/material/Stack';
import { startTransition, useEffect, useLayoutEffect, useMemo, useState } from 'react';
import { markLatest } from '../data/latestMark';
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
export function EntryList({
  entries,
  timeline = true,
}: {
  entries: readonly Entry[];
  /** Whether to mark the result's steps in the timeline: off for a result no reader asked for. */
  timeline?: boolean;
}) {
  // Where a new result's time goes (benches): its render starts, and its first commit ends, the
  // previous result's removal included...
  const first = useMemo(() => {
    if (timeline) markLatest('yanhai:entries-render');
    return firstScreen(entries);
  }, [entries, timeline]);
  useLayoutEffect(() => {
    if (timeline) markLatest('yanhai:entries-committed');
  }, [entries, timeline]);
  const shown = useRestAfterPaint(entries, first);
  // ... and when all of it is in the document, the rest of a long result included.
  useLayoutEffect(() => {
    if (timeline && shown === entries) markLatest('yanhai:entries-whole');
  }, [shown, entries, timeline]);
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
