import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import List from '@mui/material/List';
import ListItem from '@mui/material/ListItem';
import ListItemButton from '@mui/material/ListItemButton';
import ListItemText from '@mui/material/ListItemText';
import Stack from '@mui/material/Stack';
import { useState } from 'react';
import { useNewestRequest } from '../app/useNewestRequest';
import { findEntries } from '../data/dictionary';
import type { DefinitionMatch, Entry } from '../data/entry';
import { highlightRuns, type Run } from '../data/definitionTerms';
import { PageControl } from './PageControl';
import { SideDrawer } from './SideDrawer';
import { EntryCard } from './EntryCard';

export const NUM_PER_PAGE = 10;
const DRAWER_WIDTH = 500;

function Highlighted({ runs }: { runs: readonly Run[] }) {
  return (
    <>
      {runs.map((run, i) =>
        run.marked ? (
          <span key={i} style={{ background: 'yellow' }}>
            {run.text}
          </span>
        ) : (
          run.text
        ),
      )}
    </>
  );
}

/**
 * The rows of a reverse look-up, ten a page, with the occurrences of `terms` highlighted, and a
 * drawer with the entries of a clicked row's headword. Every new list of rows starts again on page
 * 1. Only the shown page is highlighted: a common character matches tens of thousands of rows.
 */
export function DefinitionResults({
  datas,
  terms = [],
  search,
}: {
  datas: readonly DefinitionMatch[];
  terms?: readonly string[];
  /**
   * Which search the rows answer: a search's first page and then its whole result are one list,
   * which keeps its page and card. Without it, every new list of rows is a new search.
   */
  search?: number;
}) {
  const list = search ?? datas;
  const [currentPage, setCurrentPage] = useState(1);
  const [shownList, setShownList] = useState(list);
  // A new list is a new card, so that its shadow again follows its text.
  const [listCount, setListCount] = useState(0);
  const [showDrawer, setShowDrawer] = useState(false);
  const [details, setDetails] = useState<Entry[]>([]);
  const newest = useNewestRequest();

  if (shownList !== list) {
    setShownList(list);
    setCurrentPage(1);
    setListCount((count) => count + 1);
  }
  const totalPage = Math.ceil(datas.length / NUM_PER_PAGE);
  const page = datas.slice(
    (currentPage - 1) * NUM_PER_PAGE,
    Math.min(datas.length, currentPage * NUM_PER_PAGE),
  );

  const openEntries = (character: string) => {
    newest.start(
      () => findEntries(character),
      (found) => {
        if (found.length === 0) return;
        setDetails(found);
        setShowDrawer(true);
      },
    );
  };

  return (
    <>
      <Card elevation={8} className="shadow-after-content" key={listCount}>
        <List>
          {page.map((row, i) => (
            <ListItem key={i} disablePadding>
              <ListItemButton onClick={() => openEntries(row.character)}>
                <ListItemText
                  primary={row.character}
                  secondary={<Highlighted runs={highlightRuns(row.explain, terms)} />}
                />
              </ListItemButton>
            </ListItem>
          ))}
        </List>
      </Card>
      {totalPage > 1 && (
        <Box sx={{ display: 'flex', justifyContent: 'center', pt: 1 }}>
          <PageControl count={totalPage} page={currentPage} onChange={setCurrentPage} />
        </Box>
      )}
      <SideDrawer
        open={showDrawer}
        onClose={() => setShowDrawer(false)}
        width={DRAWER_WIDTH}
        label={details[0]?.character ?? ''}
      >
        <Stack spacing={2}>
          {details.map((entry, i) => (
            <EntryCard key={i} entry={entry} />
          ))}
        </Stack>
      </SideDrawer>
    </>
  );
}
