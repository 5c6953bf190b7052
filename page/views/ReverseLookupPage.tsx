import Box from '@mui/material/Box';
import Container from '@mui/material/Container';
import { useRef, useState } from 'react';
import { useNavigate } from '../app/router';
import { searchDefinitions } from '../data/dictionary';
import { buildTermSet } from '../data/definitionSearch';
import type { DefinitionMatch } from '../data/entry';
import { DefinitionResults } from './DefinitionResults';
import { NotFoundCard } from './NotFoundCard';
import { detailAddress } from '../app/routes';
import { useSearchListener } from '../app/searchBus';
import { useNewestRequest } from '../app/useNewestRequest';
import { StandardField } from './StandardField';
import { TopBar, type BarLink } from './TopBar';

const EXPLANATION: DefinitionMatch[] = [
  { character: '说明', explain: '输入框中输入要查询的文本，用 | 隔开' },
];

const NAV_BUTTONS: ReadonlyArray<BarLink> = [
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
  const input = useRef('');
  const [result, setResult] = useState<{
    matches: readonly DefinitionMatch[];
    terms: readonly string[];
  }>({ matches: EXPLANATION, terms: [] });
  const newest = useNewestRequest();

  // Nothing on this view looks words up: a chip clicked in the drawer opens its detail view.
  useSearchListener((text) => navigate(detailAddress(text.trim())));

  const search = () => {
    input.current = input.current.trim();
    const terms = buildTermSet(input.current);
    newest.start(
      () => searchDefinitions(terms),
      (matches) => setResult({ matches, terms }),
    );
  };

  return (
    <Box sx={{ flexGrow: 1 }}>
      <TopBar links={NAV_BUTTONS} menuAtStartEdge>
        <StandardField
          label="請輸入要反查的文本"
          sx={{ flexGrow: 1 }}
          onChange={(event) => {
            input.current = event.target.value;
          }}
          onSearchClick={search}
        />
      </TopBar>
      <Container
        maxWidth={false}
        disableGutters
        sx={{ maxWidth: 650, m: 'auto', py: '30px', px: '5px' }}
      >
        {result.matches.length > 0 ? (
          <DefinitionResults datas={result.matches} terms={result.terms} />
        ) : (
          <NotFoundCard />
        )}
      </Container>
    </Box>
  );
}
