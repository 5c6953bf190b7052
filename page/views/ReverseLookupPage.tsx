import AppBar from '@mui/material/AppBar';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Container from '@mui/material/Container';
import IconButton from '@mui/material/IconButton';
import Toolbar from '@mui/material/Toolbar';
import { useEffect, useRef, useState } from 'react';
import { useNavigate } from './router';
import iconUrl from '../assets/oracle.svg';
import { searchDefinitions } from '../data/dictionary';
import { buildTermSet, highlightRuns } from './definitionSearch';
import { DefinitionResults, type ResultRow } from './DefinitionResults';
import { NotFoundCard } from './NotFoundCard';
import { detailAddress } from './routes';
import { useSearchBus } from './searchBus';
import { StandardField } from './StandardField';

const EXPLANATION: ResultRow[] = [
  {
    character: '说明',
    explain: '输入框中输入要查询的文本，用 | 隔开',
    runs: [{ text: '输入框中输入要查询的文本，用 | 隔开', marked: false }],
  },
];

const NAV_BUTTONS: ReadonlyArray<[string, string]> = [
  ['首頁', '/home'],
  ['設置', '/settings'],
  ['正查', '/detail'],
  ['帮助', '/help'],
];

/**
 * Finds the headwords whose definitions contain any of the "|"-separated pieces of the field, in
 * simplified, traditional and typed form, and shows them with the matches highlighted.
 */
export function ReverseLookupPage() {
  const navigate = useNavigate();
  const bus = useSearchBus();
  const input = useRef('');
  const [datas, setDatas] = useState<ResultRow[]>(EXPLANATION);
  const newest = useRef(0);

  useEffect(() => {
    // Nothing on this view looks words up: a chip clicked in the drawer opens its detail view.
    const openDetail = (text: string) => navigate(detailAddress(text.trim()));
    bus.on('search', openDetail);
    return () => bus.off('search', openDetail);
  }, [bus, navigate]);

  const search = () => {
    input.current = input.current.trim();
    const terms = buildTermSet(input.current);
    const request = ++newest.current;
    searchDefinitions(terms).then(
      (matches) => {
        if (request !== newest.current) return;
        setDatas(matches.map((match) => ({ ...match, runs: highlightRuns(match.explain, terms) })));
      },
      () => {
        // A failed search keeps the rows shown before.
      },
    );
  };

  return (
    <Box sx={{ flexGrow: 1 }}>
      <AppBar position="sticky" color="default">
        <Toolbar>
          <IconButton
            size="small"
            edge="start"
            color="inherit"
            aria-label="menu"
            sx={{ m: '8px', mr: '24px' }}
            onClick={() => navigate('/home')}
          >
            <img src={iconUrl} alt="" style={{ height: 54 }} />
          </IconButton>
          <StandardField
            label="請輸入要反查的文本"
            sx={{ flexGrow: 1 }}
            onChange={(event) => {
              input.current = event.target.value;
            }}
            onSearchClick={search}
          />
          {NAV_BUTTONS.map(([label, address]) => (
            <Button key={address} color="inherit" onClick={() => navigate(address)}>
              {label}
            </Button>
          ))}
        </Toolbar>
      </AppBar>
      <Container
        maxWidth={false}
        disableGutters
        sx={{ maxWidth: 650, m: 'auto', py: '30px', px: '5px' }}
      >
        {datas.length > 0 ? <DefinitionResults datas={datas} /> : <NotFoundCard />}
      </Container>
    </Box>
  );
}
