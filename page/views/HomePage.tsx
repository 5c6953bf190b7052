import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Container from '@mui/material/Container';
import { useNavigate } from '../app/router';
import { detailAddress } from '../app/routes';
import { SearchBox } from './SearchBox';
import { Typewriter } from './Typewriter';
import { SITE_TITLE, VERSE } from '../app/calligraphyTexts';

/** The start view: title, search box, the verse line and the ways to the other look-ups. */
export function HomePage() {
  const navigate = useNavigate();
  return (
    <Container className="container">
      <h1 id="site-title">{SITE_TITLE}</h1>
      <SearchBox onSearch={(text) => navigate(detailAddress(text.trim()))} />
      <Typewriter lines={VERSE} wrapperClassName="subtitle" />
      <Box>
        <Button
          variant="contained"
          color="secondary"
          sx={{ fontWeight: 'bold' }}
          onClick={() => navigate('/radicallookup')}
        >
          部首检字
        </Button>
        <Button
          variant="contained"
          color="primary"
          sx={{ fontWeight: 'bold', ml: 12 }}
          onClick={() => navigate('/reverselookup')}
        >
          反查文言
        </Button>
      </Box>
    </Container>
  );
}
