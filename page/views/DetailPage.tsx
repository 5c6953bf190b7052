import ArrowBackIcon from '@mui/icons-material/ArrowBack';
import Box from '@mui/material/Box';
import Container from '@mui/material/Container';
import IconButton from '@mui/material/IconButton';
import { useEffect, useRef } from 'react';
import { EntryList } from './EntryList';
import { SearchBox } from './SearchBox';
import { useSearchListener } from '../app/searchBus';
import { TopBar, type BarLink } from './TopBar';
import { useLookupHistory } from '../app/useLookupHistory';
import { useWindowKeyDown } from '../app/useWindowKeyDown';

const NAV_BUTTONS: ReadonlyArray<BarLink> = [
  ['首頁', '/home'],
  ['設置', '/settings'],
  ['反查', '/reverselookup'],
  ['帮助', '/help'],
];

/**
 * The entries of a word. The word of the address is looked up once, on mount; further words come
 * from the search box, from chips in the entries (as "search" events) and from the back button,
 * and are looked up in place without changing the address.
 */
export function DetailPage({ query }: { query?: string }) {
  const { entries, lookUp, back } = useLookupHistory();
  const bus = useSearchListener(lookUp);
  const firstQuery = useRef(query);

  useEffect(() => {
    const word = (firstQuery.current ?? '').trim();
    lookUp(word);
    bus.emit('search', word);
  }, [bus, lookUp]);

  const goBack = () => {
    const previous = back();
    if (previous !== undefined) bus.emit('search', previous);
  };

  // Alt+Left walks back like the back button, as it does in a browser.
  useWindowKeyDown((event) => {
    if (event.key !== 'ArrowLeft' || !event.altKey) return;
    if (event.ctrlKey || event.shiftKey || event.metaKey) return;
    event.preventDefault();
    goBack();
  });

  return (
    <Box sx={{ flexGrow: 1 }}>
      <TopBar links={NAV_BUTTONS}>
        <SearchBox onSearch={lookUp} />
        <Box sx={{ flexGrow: 1 }} />
      </TopBar>
      <Container sx={{ position: 'relative' }}>
        <Container
          maxWidth={false}
          disableGutters
          sx={{ maxWidth: 650, mx: 'auto', py: '30px', px: '5px' }}
        >
          <EntryList entries={entries} />
        </Container>
        <IconButton
          size="small"
          color="info"
          aria-label="back"
          sx={{ position: 'fixed', top: 85, left: 6 }}
          onClick={goBack}
        >
          <ArrowBackIcon />
        </IconButton>
      </Container>
    </Box>
  );
}
